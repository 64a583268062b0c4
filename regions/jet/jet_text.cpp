#include "regions/jet/jet_text.h"

#include <cstddef>
#include <string>
#include <utility>

#include "text/utf8.h"

namespace miyoutong {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-16 code units, one at a time, as UTF-8: a surrogate pair as one character, a surrogate
// without its other half as U+FFFD.
class Utf8Text {
public:
    void Add(char16_t unit) {
        if (high_ != 0 && IsLowSurrogate(unit)) {
            AppendUtf8(text_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        if (high_ != 0) {
            AppendUtf8(text_, 0xFFFD);
            high_ = 0;
        }
        if (IsHighSurrogate(unit)) {
            high_ = unit;
        } else {
            AppendUtf8(text_, IsLowSurrogate(unit) ? 0xFFFD : char32_t{unit});
        }
    }

    std::string Finish() {
        if (high_ != 0) {
            AppendUtf8(text_, 0xFFFD);
        }
        return std::move(text_);
    }

private:
    std::string text_;
    char16_t high_ = 0;  // a high surrogate waiting for its low one
};

}  // namespace

// Straight to UTF-8, without the UTF-16 text between: every region name and code of a database
// is decoded here on each open.
std::string DecodeJetText(std::span<const unsigned char> stored) {
    Utf8Text text;
    const bool compressed = stored.size() >= 2 && stored[0] == 0xFF && stored[1] == 0xFE;
    if (!compressed) {
        for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
            text.Add(static_cast<char16_t>(stored[i] | stored[i + 1] << 8));
        }
        return text.Finish();
    }
    bool oneByte = true;
    std::size_t i = 2;
    while (i < stored.size()) {
        if (stored[i] == 0) {
            oneByte = !oneByte;
            ++i;
        } else if (oneByte) {
            text.Add(static_cast<char16_t>(stored[i]));
            ++i;
        } else if (i + 1 < stored.size()) {
            text.Add(static_cast<char16_t>(stored[i] | stored[i + 1] << 8));
            i += 2;
        } else {
            break;
        }
    }
    return text.Finish();
}

}  // namespace miyoutong
