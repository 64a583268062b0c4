#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "text/utf8.h"

namespace miyoutong {
namespace {
#include "text/gbk_table.inc"
}  // namespace
}  // namespace miyoutong

namespace miyoutong {

namespace {

constexpr char32_t kNoCharacter = 0;

// Both directions of code page 936 as tables, made once from the generated pair table. A code
// point that two byte pairs would share is kept for the first pair only, so that every decoded
// character turns back into the bytes it came from.
class GbkTables {
public:
    GbkTables() : decode_(kPairCount, kNoCharacter), utf8_(kPairCount, 0), encode_(0x10000, 0) {
        singleByte80_ = kGbkSingleByte80;
        encode_[singleByte80_] = 0x80;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const char32_t cp = kGbkPairs[PairIndex(lead, trail)];
                if (cp == kNoCharacter || encode_[cp] != 0 || IsEscape(cp)) {
                    continue;
                }
                decode_[PairIndex(lead, trail)] = cp;
                utf8_[PairIndex(lead, trail)] = PackedUtf8(cp);
                encode_[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
    }

    static bool IsEscape(char32_t cp) {
        return cp >= kGbkByteEscapeBase + 0x80 && cp <= kGbkByteEscapeBase + 0xFF;
    }

    char32_t Pair(unsigned char lead, unsigned char trail) const {
        if (trail < 0x40 || trail > 0xFE) {
            return kNoCharacter;
        }
        return decode_[PairIndex(lead, trail)];
    }

    char32_t SingleByte80() const { return singleByte80_; }

    // The UTF-8 bytes of a pair's character in the low three bytes, their count in the high
    // byte; 0 when the pair is no character. The trail byte must lie in 0x40..0xFE.
    std::uint32_t PairUtf8(unsigned char lead, unsigned char trail) const {
        return utf8_[PairIndex(lead, trail)];
    }

    // The GBK bytes of a BMP code point as (lead << 8 | trail), a single byte, or 0.
    std::uint16_t Encode(char32_t cp) const { return cp <= 0xFFFF ? encode_[cp] : 0; }

private:
    static constexpr size_t kPairCount = 126 * 191;

    static size_t PairIndex(unsigned lead, unsigned trail) {
        return (lead - 0x81) * 191 + (trail - 0x40);
    }

    // A BMP code point's UTF-8 as PairUtf8 gives it.
    static std::uint32_t PackedUtf8(char32_t cp) {
        unsigned char bytes[4] = {};
        const std::size_t count = WriteUtf8(cp, reinterpret_cast<char*>(bytes));
        return static_cast<std::uint32_t>(count) << 24 | bytes[2] << 16 | bytes[1] << 8 | bytes[0];
    }

    std::vector<char32_t> decode_;
    std::vector<std::uint32_t> utf8_;
    std::vector<std::uint16_t> encode_;
    char32_t singleByte80_ = kNoCharacter;
};

const GbkTables& Tables() {
    static const GbkTables tables;
    return tables;
}

// Decodes one UTF-8 sequence at `pos`; advances `pos`. Malformed input gives U+FFFD and one byte.
char32_t NextCodePoint(std::string_view in, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(in[pos]);
    int length = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > in.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(in[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

}  // namespace

namespace {

// Converts the characters of bytes[0, size) that start before `stop`, from `pos`, writing at
// `out`; returns the end of what was written. A character may reach one byte past `stop`, and
// ASCII is copied eight bytes at a time, so `out` must have room for 3 × (stop - pos) + 24 bytes.
char* ConvertCharacters(const unsigned char* bytes, size_t size, size_t& pos, size_t stop,
                        char* out) {
    const GbkTables& tables = Tables();
    while (pos < stop) {
        // Runs of ASCII, the bulk of a web page, eight bytes at a time.
        for (std::uint64_t word = 0; pos < stop && pos + 8 <= size; pos += 8, out += 8) {
            std::memcpy(&word, bytes + pos, 8);
            if ((word & 0x8080808080808080ull) != 0) {
                break;
            }
            std::memcpy(out, &word, 8);
        }
        if (pos >= stop) {
            break;
        }
        const unsigned char lead = bytes[pos];
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++pos;
            continue;
        }
        // The common case, a whole character, straight from the table.
        if (lead != 0x80 && lead != 0xFF && pos + 1 < size && bytes[pos + 1] >= 0x40 &&
            bytes[pos + 1] != 0xFF) {
            const std::uint32_t packed = tables.PairUtf8(lead, bytes[pos + 1]);
            if (packed != 0) {
                out[0] = static_cast<char>(packed & 0xFF);
                out[1] = static_cast<char>(packed >> 8 & 0xFF);
                out[2] = static_cast<char>(packed >> 16 & 0xFF);
                out += packed >> 24;
                pos += 2;
                continue;
            }
        }
        char32_t cp = kNoCharacter;
        size_t width = 1;
        if (lead >= 0x81 && lead <= 0xFE && pos + 1 < size) {
            cp = tables.Pair(lead, bytes[pos + 1]);
            width = 2;
        } else if (lead == 0x80) {
            cp = tables.SingleByte80();
        }
        if (cp == kNoCharacter) {
            cp = kGbkByteEscapeBase + lead;
            width = 1;
        }
        out += WriteUtf8(cp, out);
        pos += width;
    }
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(gbk.data());
    const size_t size = gbk.size();
    std::string out;
    out.reserve(size + size / 2);
    constexpr size_t kStep = 4096;
    char buffer[3 * kStep + 24];
    for (size_t pos = 0; pos < size;) {
        const char* end = ConvertCharacters(bytes, size, pos, std::min(size, pos + kStep), buffer);
        out.append(buffer, static_cast<size_t>(end - buffer));
    }
    return out;
}

size_t WriteGbkAsUtf8(std::string_view gbk, char* out) {
    size_t pos = 0;
    const char* end = ConvertCharacters(reinterpret_cast<const unsigned char*>(gbk.data()),
                                        gbk.size(), pos, gbk.size(), out);
    return static_cast<size_t>(end - out);
}

std::string Utf8ToGbk(std::string_view utf8) {
    const GbkTables& tables = Tables();
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        // ASCII, most of a member's fields, is the same in both: copied a run at a time.
        size_t run = pos;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) {
            ++run;
        }
        out.append(utf8.data() + pos, run - pos);
        pos = run;
        if (pos == utf8.size()) {
            break;
        }
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (GbkTables::IsEscape(cp)) {
            out += static_cast<char>(cp - kGbkByteEscapeBase);
        } else if (const std::uint16_t code = tables.Encode(cp); code > 0xFF) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else if (code != 0) {
            out += static_cast<char>(code);
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace miyoutong
