/*
 * Turns Windows error codes, from GetLastError or Winsock, into a SystemError carrying the
 * system's UTF-8 message.
 */
#include "platform/system_error.h"

// winsock2.h before windows.h, which would bring the older winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <string_view>

#include "platform/windows/wide_text.h"

namespace miyoutong {

// The system's message in the user's language, without the line end it carries.
SystemError SystemErrorOf(long code) {
    SystemError error{code, {}};
    wchar_t* text = nullptr;
    // ALLOCATE_BUFFER has the system allocate text, freed with LocalFree; language 0 lets it
    // choose the user's language.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length > 0 && text != nullptr) {
        std::wstring_view message(text, length);
        // Trailing CR, LF and spaces are cut: "Access is denied.\r\n" becomes "Access is denied."
        while (!message.empty() &&
               (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
            message.remove_suffix(1);
        }
        error.message = Utf8Text(message);
    }
    LocalFree(text);
    // A code the system has no text for still gets a message, such as "error 12345".
    if (error.message.empty()) {
        error.message = "error " + std::to_string(code);
    }
    return error;
}

SystemError LastSystemError() {
    return SystemErrorOf(static_cast<long>(GetLastError()));
}

SystemError LastSocketError() {
    return SystemErrorOf(WSAGetLastError());
}

bool IsMissingFolder(const SystemError& error) {
    // Only ERROR_PATH_NOT_FOUND counts; ERROR_FILE_NOT_FOUND means the file is missing, not a
    // folder.
    return error.code == ERROR_PATH_NOT_FOUND;
}

}  // namespace miyoutong
