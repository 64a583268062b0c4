#include "text/text.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/c_library.h"

namespace miyoutong {

namespace {

// How often a byte turns up in a GBK web page, roughly: 0 rare ... 3 everywhere.
int ByteCommonness(unsigned char byte) {
    if (byte >= 0x80) {
        return 2;  // Chinese text is a part of a page, and its bytes spread over 126 values
    }
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
        (byte >= 'A' && byte <= 'Z') ||
        std::string_view(" <>/=\"'\n\t\r.-_:;,").find(static_cast<char>(byte)) !=
            std::string_view::npos) {
        return 3;
    }
    return 1;  // '!', control bytes, brackets, '#', ...
}

// text.find(sought, from), fast on pages of megabytes: memchr (which checks dozens of bytes a
// step) looks for the rarest byte of `sought`, and each place it stops is compared whole. When
// the stops turn out frequent after all, a search that is linear whatever the text takes over.
size_t FindBytes(std::string_view text, std::string_view sought, size_t from) {
    if (from > text.size() || sought.size() > text.size() - from) {
        return std::string_view::npos;
    }
    if (sought.size() < 2) {
        return text.find(sought, from);
    }
    size_t rare = 0;
    for (size_t i = 1; i < sought.size(); ++i) {
        if (ByteCommonness(static_cast<unsigned char>(sought[i])) <
            ByteCommonness(static_cast<unsigned char>(sought[rare]))) {
            rare = i;
        }
    }
    const char* const begin = text.data();
    const char* const last = begin + (text.size() - sought.size());  // the last candidate
    const char* candidate = begin + from;
    size_t stops = 0;
    while (candidate <= last) {
        // A stop every 64 bytes on average: the byte is not rare here.
        if (++stops > 64 && static_cast<size_t>(candidate - begin - from) < stops * 64) {
            const char* found =
                SearchBytes(candidate, text.size() - static_cast<size_t>(candidate - begin),
                            sought.data(), sought.size());
            return found == nullptr ? std::string_view::npos : static_cast<size_t>(found - begin);
        }
        const void* hit =
            std::memchr(candidate + rare, sought[rare], static_cast<size_t>(last - candidate) + 1);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        candidate = static_cast<const char*>(hit) - rare;
        if (std::memcmp(candidate, sought.data(), sought.size()) == 0) {
            return static_cast<size_t>(candidate - begin);
        }
        ++candidate;
    }
    return std::string_view::npos;
}

// Finds `sought` at a character boundary of `text` at or after the 0-based `from`. Candidates
// come from a plain byte search. Whether a candidate starts a character is read backwards: the
// position after a byte outside the lead-byte range is always a boundary (that byte is a
// character or ends one), and from there every lead-range byte starts a pair, so the candidate is
// a boundary when an even number of lead-range bytes precede it. The look back stops at the last
// boundary already known, so the whole search stays linear without walking the text from its
// start (a page's end marker sits megabytes in).
int FindAtBoundary(std::string_view text, std::string_view sought, int start) {
    if (text.empty() || start > static_cast<int>(text.size())) {
        return -1;
    }
    const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
    size_t known = 0;  // a boundary at or before every candidate still to come
    size_t candidate = FindBytes(text, sought, from);
    while (candidate != std::string_view::npos) {
        size_t boundary = candidate;
        while (boundary > known && IsGbkLeadByte(static_cast<unsigned char>(text[boundary - 1]))) {
            --boundary;
        }
        if ((candidate - boundary) % 2 == 0) {
            return static_cast<int>(candidate) + 1;
        }
        known = candidate - 1;  // the candidate is the second byte of the pair starting there
        candidate = FindBytes(text, sought, candidate + 1);
    }
    return -1;
}

// Reads a GBK text one character at a time, giving full-width ASCII forms (and the full-width
// blank) as their ASCII byte, and 0 for any other double-byte character.
class NarrowingReader {
public:
    explicit NarrowingReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    char Peek() const {
        const auto lead = static_cast<unsigned char>(text_[pos_]);
        if (!IsGbkLeadByte(lead) || pos_ + 1 >= text_.size()) {
            return static_cast<char>(lead);
        }
        const auto trail = static_cast<unsigned char>(text_[pos_ + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            return static_cast<char>(trail - 0x80);
        }
        if (lead == 0xA1 && trail == 0xA1) {
            return ' ';
        }
        return 0;
    }

    void Next() {
        pos_ += IsGbkLeadByte(static_cast<unsigned char>(text_[pos_])) && pos_ + 1 < text_.size()
                    ? 2
                    : 1;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends the digits under the reader to `out`; returns how many there were.
int TakeDigits(NarrowingReader& reader, std::string& out) {
    int count = 0;
    while (!reader.AtEnd() && IsDigit(reader.Peek())) {
        out += reader.Peek();
        reader.Next();
        ++count;
    }
    return count;
}

// The number at the start of the text as plain ASCII ("-12.5e3"), or empty when there is none.
std::string NumberPrefix(std::string_view text) {
    NarrowingReader reader(text);
    while (!reader.AtEnd() && IsBlank(reader.Peek())) {
        reader.Next();
    }
    std::string number;
    if (!reader.AtEnd() && (reader.Peek() == '+' || reader.Peek() == '-')) {
        number += reader.Peek();
        reader.Next();
    }
    int digits = TakeDigits(reader, number);
    if (!reader.AtEnd() && reader.Peek() == '.') {
        number += '.';
        reader.Next();
        digits += TakeDigits(reader, number);
    }
    if (digits == 0) {
        return {};
    }
    if (!reader.AtEnd() && (reader.Peek() == 'e' || reader.Peek() == 'E')) {
        // The exponent counts only when at least one digit follows it.
        NarrowingReader probe = reader;
        std::string exponent = "e";
        probe.Next();
        if (!probe.AtEnd() && (probe.Peek() == '+' || probe.Peek() == '-')) {
            exponent += probe.Peek();
            probe.Next();
        }
        if (TakeDigits(probe, exponent) > 0) {
            number += exponent;
        }
    }
    return number;
}

}  // namespace

int FindText(std::string_view text, std::string_view sought, int start) {
    return FindAtBoundary(text, sought, start);
}

int FindTextNoCase(std::string_view text, std::string_view sought, int start) {
    return FindAtBoundary(AsciiLower(text), AsciiLower(sought), start);
}

std::string Mid(std::string_view text, int start, int length) {
    return std::string(MidView(text, start, length));
}

std::string_view MidView(std::string_view text, int start, int length) {
    const auto size = static_cast<long long>(text.size());
    if (start < 1 || start > size || length <= 0) {
        return {};
    }
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

std::string DecimalText(long long value) {
    return std::to_string(value);
}

namespace {

// Changes the ASCII letters in `from` by `delta`, stepping over double-byte characters, whose
// second byte may fall in the ASCII letter range.
std::string ShiftAsciiLetters(std::string_view text, char from, int delta) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(out[i]))) {
            ++i;
        } else if (out[i] >= from && out[i] <= from + 25) {
            out[i] = static_cast<char>(out[i] + delta);
        }
    }
    return out;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    return ShiftAsciiLetters(text, 'A', 'a' - 'A');
}

std::string AsciiUpper(std::string_view text) {
    return ShiftAsciiLetters(text, 'a', 'A' - 'a');
}

double TextToNumber(std::string_view text) {
    const std::string number = NumberPrefix(text);
    if (number.empty()) {
        return 0.0;
    }
    // The process locale (set by Qt) must not change the decimal point.
    return StrtodC(number.c_str());
}

std::int32_t TextToInt(std::string_view text) {
    const double value = std::trunc(TextToNumber(text));
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::string BytesToText(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string BytesToText(const Bytes& bytes) {
    return BytesToText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace miyoutong
