/*
 * Encodes one Unicode code point as one to four UTF-8 bytes, choosing the length from the value's
 * range; AppendUtf8 fills a local four-byte buffer through WriteUtf8 and appends only as many
 * bytes as it reports.
 */
#include "text/utf8.h"

namespace miyoutong {

void AppendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, WriteUtf8(cp, bytes));
}

std::size_t WriteUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // For example U+00E9 (233) gives 0xC0 | (233 >> 6) = 0xC3, then 0x80 | (233 & 0x3F) =
        // 0xA9.
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace miyoutong
