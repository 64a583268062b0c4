/*
 * Builds PCX files in memory with a small writer (128-byte header, run-length coded scan lines,
 * pixel values split over bit planes, an optional 256-colour palette after a 0x0C byte) and
 * decodes them with DecodePcx. The writer is kept apart from the decoder so each case states its
 * pixels and header fields directly. Tests cover every paletted depth and plane layout, true
 * colour, run-length edges, padded lines, header values the decoder must refuse, and two thousand
 * randomly damaged copies of one file. Decoded pictures are row-major RGB, three bytes per pixel.
 */
#include "images/pcx_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "support/guarded_bytes.h"

namespace miyoutong {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// ---- a small PCX writer, so the cases below say what they hold ----

struct PcxFile {
    int version = 5;
    int bitsPerPixel = 8;
    int planes = 1;
    int width = 1;
    int height = 1;
    // 0 means BytesPerLine derives the count from width and depth.
    int bytesPerLine = 0;  // 0: the smallest even count
    int xMin = 0;
    int yMin = 0;
    // The 16-colour palette stored in header bytes 16 to 63.
    std::array<Rgb, 16> headerPalette{};
    // When set, written after the image data as 0x0C and 768 bytes.
    std::optional<std::array<Rgb, 256>> vgaPalette;
};

int BytesPerLine(const PcxFile& f) {
    if (f.bytesPerLine > 0) {
        return f.bytesPerLine;
    }
    // Rounds the bits up to bytes and then up to an even count: width 37 at 1 bit needs 5 bytes
    // and gets 6; at 8 bits it needs 37 and gets 38.
    const int needed = (f.width * f.bitsPerPixel + 7) / 8;
    return needed + needed % 2;
}

std::vector<std::uint8_t> Header(const PcxFile& f) {
    std::vector<std::uint8_t> h(128, 0);
    auto put16 = [&](int at, int value) {
        h[at] = static_cast<std::uint8_t>(value & 0xFF);
        h[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    };
    // Header layout: id byte, version, encoding 1 for run-length, bits per pixel, then the window
    // as xMin, yMin, xMax, yMax in little-endian 16-bit words.
    h[0] = 0x0A;
    h[1] = static_cast<std::uint8_t>(f.version);
    h[2] = 1;
    h[3] = static_cast<std::uint8_t>(f.bitsPerPixel);
    put16(4, f.xMin);
    put16(6, f.yMin);
    // The window edges are inclusive, so the right edge is xMin + width - 1.
    put16(8, f.xMin + f.width - 1);
    put16(10, f.yMin + f.height - 1);
    put16(12, 72);
    put16(14, 72);
    for (int i = 0; i < 16; ++i) {
        std::memcpy(&h[16 + i * 3], f.headerPalette[i].data(), 3);
    }
    // Plane count at byte 65, bytes per plane line at 66, palette info at 68.
    h[65] = static_cast<std::uint8_t>(f.planes);
    put16(66, BytesPerLine(f));
    put16(68, 1);
    return h;
}

// Run-length codes one scan line, runs not crossing it, as most writers do.
void EncodeLine(const std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        // A count holds at most 63 because it lives in the low six bits of a byte whose top two
        // bits are set.
        while (i + run < line.size() && line[i + run] == line[i] && run < 63) {
            ++run;
        }
        // A single byte with both top bits set would read as a count, so it is written as a run of
        // one: 0xC5 becomes 0xC1, 0xC5.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        out.push_back(line[i]);
        i += run;
    }
}

// Packs per-pixel values of one row into the planes of a scan line.
std::vector<std::uint8_t> PackRow(const PcxFile& f, const std::vector<int>& values) {
    const int bpl = BytesPerLine(f);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl) * f.planes, 0);
    const int mask = (1 << f.bitsPerPixel) - 1;
    for (int p = 0; p < f.planes; ++p) {
        for (int x = 0; x < f.width; ++x) {
            // Plane p takes bits p * bitsPerPixel upwards of the value, so four 1-bit planes carry
            // a 4-bit index.
            const int v = (values[x] >> (p * f.bitsPerPixel)) & mask;
            const int bit = x * f.bitsPerPixel;
            // Pixels fill each byte from the high bits: at 2 bits per pixel, x = 5 is bit 10, byte
            // 1, shift 8 - 2 - 2 = 4.
            const int shift = 8 - f.bitsPerPixel - bit % 8;
            line[p * bpl + bit / 8] |= static_cast<std::uint8_t>(v << shift);
        }
    }
    return line;
}

std::vector<std::uint8_t> Encode(const PcxFile& f, const std::vector<std::vector<int>>& rows) {
    std::vector<std::uint8_t> out = Header(f);
    for (const auto& row : rows) {
        // Each row is packed and coded on its own, so runs never cross a scan line.
        EncodeLine(PackRow(f, row), out);
    }
    if (f.vgaPalette) {
        out.push_back(0x0C);
        for (const Rgb& c : *f.vgaPalette) {
            out.insert(out.end(), c.begin(), c.end());
        }
    }
    return out;
}

// True colour: rows of RGB(A) pixels, one plane per channel.
std::vector<std::uint8_t> EncodeTrueColour(const PcxFile& f,
                                           const std::vector<std::vector<Rgb>>& rows) {
    std::vector<std::uint8_t> out = Header(f);
    const int bpl = BytesPerLine(f);
    for (const auto& row : rows) {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl) * f.planes, 0);
        // Relies on 8 bits per pixel: one byte per pixel in each plane, red, green and blue planes
        // in order.
        for (int x = 0; x < f.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                line[c * bpl + x] = row[x][c];
            }
            if (f.planes == 4) {
                // A fourth plane holds a fixed alpha byte that the expected colours ignore.
                line[3 * bpl + x] = 0x80;  // alpha, not shown
            }
        }
        EncodeLine(line, out);
    }
    return out;
}

Rgb PixelAt(const RgbPicture& p, int x, int y) {
    // Row-major offset: (y * width + x) * 3.
    const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return {p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]};
}

std::optional<RgbPicture> Decode(const std::vector<std::uint8_t>& bytes) {
    // Every case decodes through GuardedBytes' span rather than the vector itself.
    testing_support::GuardedBytes guarded(bytes);
    return DecodePcx(guarded.Span());
}

std::array<Rgb, 16> SixteenColours() {
    std::array<Rgb, 16> palette{};
    for (int i = 0; i < 16; ++i) {
        // Each index gets its own colour, so a pixel decoded with the wrong index shows up.
        palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 8),
                      static_cast<std::uint8_t>(i * 5 + 3)};
    }
    return palette;
}

// ---- paletted kinds ----

struct PalettedCase {
    const char* name;
    int bitsPerPixel;
    int planes;
    int version;
    bool headerPalette;
    bool vgaPalette;
    // Colour expected for a pixel value.
    std::function<Rgb(int)> colour;
};

// Colours expected for a version 3 file of four 1-bit planes with no header palette.
const std::array<Rgb, 16> kEga = {{{0, 0, 0},
                                   {0, 0, 170},
                                   {0, 170, 0},
                                   {0, 170, 170},
                                   {170, 0, 0},
                                   {170, 0, 170},
                                   {170, 85, 0},
                                   {170, 170, 170},
                                   {85, 85, 85},
                                   {85, 85, 255},
                                   {85, 255, 85},
                                   {85, 255, 255},
                                   {255, 85, 85},
                                   {255, 85, 255},
                                   {255, 255, 85},
                                   {255, 255, 255}}};

std::array<Rgb, 256> VgaColours() {
    std::array<Rgb, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // Distinct colours per index; i * 7 wraps within a byte.
        palette[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i),
                      static_cast<std::uint8_t>(i * 7)};
    }
    return palette;
}

TEST(PcxDecoder, PalettedKinds) {
    const auto sixteen = SixteenColours();
    const auto vga = VgaColours();
    const PalettedCase cases[] = {
        {"mono", 1, 1, 5, false, false,
         [](int v) {
             // Mono files with no palette decode to black and white.
             return v ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
         }},
        {"cga 2 bit", 2, 1, 5, true, false, [&](int v) { return sixteen[v]; }},
        {"ega 4 planes", 1, 4, 5, true, false, [&](int v) { return sixteen[v]; }},
        {"ega 3 planes", 1, 3, 5, true, false, [&](int v) { return sixteen[v]; }},
        {"ega without palette", 1, 4, 3, false, false, [](int v) { return kEga[v]; }},
        {"packed 4 bit", 4, 1, 5, true, false, [&](int v) { return sixteen[v]; }},
        {"vga 8 bit", 8, 1, 5, false, true, [&](int v) { return vga[v]; }},
        {"8 bit grey", 8, 1, 5, false, false,
         [](int v) {
             // An 8-bit file with no 0x0C palette decodes to grey levels.
             return Rgb{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};
         }},
    };
    for (const PalettedCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcxFile f;
        f.version = c.version;
        f.bitsPerPixel = c.bitsPerPixel;
        f.planes = c.planes;
        // At 1 bit per pixel a 37-pixel line takes 6 bytes, 48 bits, leaving 11 bits of padding.
        f.width = 37;  // not a multiple of 8: the last byte of a line is partly padding
        f.height = 5;
        if (c.headerPalette) {
            f.headerPalette = sixteen;
        }
        if (c.vgaPalette) {
            f.vgaPalette = vga;
        }
        // The number of distinct values: 2 for mono, 4 for 2 bits, 8 for three planes, 16 for four
        // planes or 4 bits, 256 for 8 bits.
        const int colours = 1 << (c.bitsPerPixel * c.planes);
        std::vector<std::vector<int>> rows;
        for (int y = 0; y < f.height; ++y) {
            std::vector<int> row;
            for (int x = 0; x < f.width; ++x) {
                // Runs and changes mixed, so both codings are exercised.
                row.push_back(x < 9 ? (y * 3) % colours : (x * 7 + y) % colours);
            }
            rows.push_back(row);
        }
        const auto picture = Decode(Encode(f, rows));
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(picture->width, f.width);
        ASSERT_EQ(picture->height, f.height);
        // Exactly three bytes per pixel, none for padding.
        ASSERT_EQ(picture->rgb.size(), std::size_t(f.width * f.height * 3));
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                ASSERT_EQ(PixelAt(*picture, x, y), c.colour(rows[y][x])) << x << "," << y;
            }
        }
    }
}

TEST(PcxDecoder, TrueColourInThreeAndFourPlanes) {
    for (int planes : {3, 4}) {
        PcxFile f;
        f.planes = planes;
        f.width = 5;
        f.height = 3;
        std::vector<std::vector<Rgb>> rows;
        for (int y = 0; y < f.height; ++y) {
            std::vector<Rgb> row;
            for (int x = 0; x < f.width; ++x) {
                // Channels differ along x and y, so swapped planes or rows would show.
                row.push_back({std::uint8_t(x * 50), std::uint8_t(y * 100), std::uint8_t(200)});
            }
            rows.push_back(row);
        }
        const auto picture = Decode(EncodeTrueColour(f, rows));
        ASSERT_TRUE(picture.has_value()) << planes;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                EXPECT_EQ(PixelAt(*picture, x, y), rows[y][x]) << planes << " " << x << "," << y;
            }
        }
    }
}

// ---- byte-level cases ----

std::vector<std::uint8_t> WithData(const PcxFile& f, std::initializer_list<std::uint8_t> data,
                                   bool vga = true) {
    std::vector<std::uint8_t> out = Header(f);
    // Raw coded bytes, written without EncodeLine.
    out.insert(out.end(), data);
    if (vga) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            // A grey palette, so each pixel's expected colour is its value repeated three times.
            out.insert(out.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
        }
    }
    return out;
}

TEST(PcxDecoder, RunLengthEdges) {
    PcxFile f;
    // 8 bits and 4 pixels per line give 4 bytes per line and 8 bytes in all.
    f.width = 4;
    f.height = 2;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::array<int, 8> grey;  // expected grey level of the eight pixels
    };
    const Case cases[] = {
        {"a run across the end of a line", WithData(f, {0xC8, 7}), {7, 7, 7, 7, 7, 7, 7, 7}},
        {"a run of zero is skipped",
         WithData(f, {0xC0, 9, 0xC4, 1, 0xC4, 2}),
         {1, 1, 1, 1, 2, 2, 2, 2}},
        {"literal bytes", WithData(f, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4, 5, 6, 7, 8}},
        {"data ends after the first line", WithData(f, {0xC4, 9}), {9, 9, 9, 9, 0, 0, 0, 0}},
        {"data ends inside a line", WithData(f, {5, 6}), {5, 6, 0, 0, 0, 0, 0, 0}},
        {"a run count with no value", WithData(f, {3, 0xC5}), {3, 0, 0, 0, 0, 0, 0, 0}},
        {"longer run than the picture", WithData(f, {0xFF, 4}), {4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        const auto picture = Decode(c.bytes);
        ASSERT_TRUE(picture.has_value()) << c.name;
        for (int i = 0; i < 8; ++i) {
            const auto g = std::uint8_t(c.grey[i]);
            EXPECT_EQ(PixelAt(*picture, i % 4, i / 4), (Rgb{g, g, g})) << c.name << " pixel " << i;
        }
    }
}

TEST(PcxDecoder, PaddedLinesAndPictureOffset) {
    PcxFile f;
    f.width = 3;
    f.height = 2;
    // Each 6-byte line holds 3 pixels and 3 bytes of padding, 99, which must not appear in the
    // picture.
    f.bytesPerLine = 6;  // three bytes of padding per line
    // The window offset changes neither the size nor where the pixels land.
    f.xMin = 100;
    f.yMin = 7;
    const auto picture = Decode(WithData(f, {1, 2, 3, 99, 99, 99, 4, 5, 6, 99, 99, 99}));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(PixelAt(*picture, 2, 0), (Rgb{3, 3, 3}));
    EXPECT_EQ(PixelAt(*picture, 0, 1), (Rgb{4, 4, 4}));
}

TEST(PcxDecoder, RefusesWhatItCannotRead) {
    auto header = [](auto change) {
        PcxFile f;
        f.width = 8;
        f.height = 8;
        change(f);
        return Header(f);
    };
    auto patched = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        // Takes the vector by value so each case patches its own copy.
        bytes[at] = value;
        return bytes;
    };
    const std::vector<std::uint8_t> valid = header([](PcxFile&) {});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"short header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 127)},
        {"not PCX", patched(valid, 0, 0x0B)},
        {"not run-length coded", patched(valid, 2, 0)},
        {"right edge left of the left edge", patched(patched(valid, 4, 9), 8, 8)},
        {"bottom above top", patched(patched(valid, 6, 9), 10, 8)},
        {"too wide", header([](PcxFile& f) { f.width = kPcxMaxSide + 1; })},
        {"too tall", header([](PcxFile& f) { f.height = kPcxMaxSide + 1; })},
        {"too many pixels", header([](PcxFile& f) {
             f.width = 8192;
             f.height = 4096;
         })},
        {"3 bits per pixel", header([](PcxFile& f) { f.bitsPerPixel = 3; })},
        {"16 bits per pixel", header([](PcxFile& f) { f.bitsPerPixel = 16; })},
        {"no planes", header([](PcxFile& f) { f.planes = 0; })},
        {"five planes", header([](PcxFile& f) { f.planes = 5; })},
        {"8 bits in 2 planes", header([](PcxFile& f) { f.planes = 2; })},
        {"4 bits in 4 planes", header([](PcxFile& f) {
             f.bitsPerPixel = 4;
             f.planes = 4;
         })},
        {"lines shorter than the picture", header([](PcxFile& f) { f.bytesPerLine = 7; })},
        {"lines far too long for the height", header([](PcxFile& f) {
             f.width = 1;
             f.height = 16384;
             f.planes = 4;
             f.bytesPerLine = 65535;
         })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Decode(c.bytes).has_value()) << c.name;
    }
}

// Damaged files of every sort: no crash, no read past the input, a consistent result.
TEST(PcxDecoder, SurvivesDamagedFiles) {
    PcxFile f;
    f.width = 21;
    f.height = 9;
    f.vgaPalette = VgaColours();
    std::vector<std::vector<int>> rows(f.height, std::vector<int>(f.width));
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            rows[y][x] = (x * y) % 256;
        }
    }
    const std::vector<std::uint8_t> original = Encode(f, rows);
    // A fixed seed, so every run damages the file the same way.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes = original;
        // One to eight random bytes are overwritten, then the file is cut to a random length from
        // 0 to its full size.
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        bytes.resize(random() % (bytes.size() + 1));
        const auto picture = Decode(bytes);
        // Refusal is allowed; any picture that is returned must have exactly three bytes per
        // pixel.
        if (picture) {
            ASSERT_EQ(picture->rgb.size(),
                      static_cast<std::size_t>(picture->width) * picture->height * 3);
        }
    }
}

}  // namespace
}  // namespace miyoutong
