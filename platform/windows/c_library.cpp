#include "platform/c_library.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace miyoutong {

// The C library here has no memmem; Boyer-Moore with its good-suffix rule finds the first
// occurrence in linear time too.
const char* SearchBytes(const char* text, std::size_t textSize, const char* sought,
                        std::size_t soughtSize) {
    const char* end = text + textSize;
    const char* found =
        std::search(text, end, std::boyer_moore_searcher(sought, sought + soughtSize));
    return found == end && soughtSize > 0 ? nullptr : found;
}

double StrtodC(const char* number) {
    static const _locale_t cLocale = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(number, nullptr, cLocale);
}

}  // namespace miyoutong
