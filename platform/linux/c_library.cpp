/*
 * Linux versions of the byte search and the locale-free number read, built on glibc's memmem and
 * strtod_l.
 */
#include "platform/c_library.h"

#include <locale.h>
#include <string.h>

#include <cstdlib>

namespace miyoutong {

const char* SearchBytes(const char* text, std::size_t textSize, const char* sought,
                        std::size_t soughtSize) {
    return static_cast<const char*>(::memmem(text, textSize, sought, soughtSize));
}

double StrtodC(const char* number) {
    // Made once, on the first call, and kept for the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(number, nullptr, cLocale);
}

}  // namespace miyoutong
