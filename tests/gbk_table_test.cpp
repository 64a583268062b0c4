// The built-in code page 936 table against the C library's converter it was made from: every
// platform must turn GBK into the same characters as the Linux build always has. Linux only,
// where glibc's iconv is the reference.

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "text/gbk.h"

namespace miyoutong {
namespace {

// glibc's character for these bytes as UTF-8, or "" when it has none.
std::string GlibcDecode(iconv_t converter, const std::string& bytes) {
    char out[16] = {};
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0) {
        return {};
    }
    return std::string(out, sizeof out - outLeft);
}

TEST(GbkTable, DecodesEveryCharacterAsGlibcDoes) {
    const iconv_t converter = iconv_open("UTF-8", "CP936");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP936 converter";
    std::set<std::string> seen;
    int compared = 0;
    EXPECT_EQ(GbkToUtf8("\x80"), GlibcDecode(converter, "\x80"));
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string expected = GlibcDecode(converter, pair);
            // Outside the BMP, or a pair glibc has no character for: the bytes stay escaped.
            if (expected.empty() || expected.size() > 3) {
                continue;
            }
            // A character two pairs share decodes from the first pair only.
            if (!seen.insert(expected).second) {
                continue;
            }
            ++compared;
            EXPECT_EQ(GbkToUtf8(pair), expected) << std::hex << lead << ' ' << trail;
        }
    }
    iconv_close(converter);
    EXPECT_GT(compared, 21000);
}

}  // namespace
}  // namespace miyoutong
