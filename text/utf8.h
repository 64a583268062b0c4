#pragma once

#include <cstddef>
#include <string>

namespace miyoutong {

// Appends the UTF-8 form of a code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// Writes the UTF-8 form of a code point at `out`, which has room for four bytes; returns the
// number of bytes written.
std::size_t WriteUtf8(char32_t codePoint, char* out);

}  // namespace miyoutong
