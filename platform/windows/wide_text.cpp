/*
 * Converts between UTF-8 and UTF-16 with the system's conversion calls, each in two passes: one to
 * measure, one to fill.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace miyoutong {

namespace {

// The calls take int lengths; a text of 1 GiB or more is cut there.
int Length(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, 1 << 30));
}

}  // namespace

std::wstring WideText(std::string_view utf8) {
    const int length = Length(utf8.size());
    // An explicit length, not -1, means no terminator is counted or written, so size is the exact
    // character count.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    // Empty input or a failed call gives an empty result.
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string Utf8Text(std::wstring_view wide) {
    const int length = Length(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

}  // namespace miyoutong
