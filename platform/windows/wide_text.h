#pragma once

// UTF-8, the program's text, to and from UTF-16, the text of Windows' wide calls (arguments,
// command lines, environment blocks). What is not valid in the one becomes U+FFFD in the other.
// Windows only: Linux takes bytes as they are.

#include <string>
#include <string_view>

namespace miyoutong {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

}  // namespace miyoutong
