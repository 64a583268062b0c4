#pragma once

// Where the C libraries differ: a byte search that stays linear whatever the text, and a number
// read in the C locale whatever locale the process has (Qt sets the user's).

#include <cstddef>

namespace miyoutong {

// The first place of `sought` in `text`, or nullptr.
const char* SearchBytes(const char* text, std::size_t textSize, const char* sought,
                        std::size_t soughtSize);

// strtod in the C locale: overflow gives +-HUGE_VAL, underflow 0.
double StrtodC(const char* number);

}  // namespace miyoutong
