#include "images/whole_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/picture_format.h"

namespace miyoutong {

namespace {

std::uint32_t Le16(const Bytes& b, std::size_t at) {
    return b[at] | (std::uint32_t{b[at + 1]} << 8);
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// The entropy-coded data of a scan ends at the first marker: 0xFF followed by neither a stuffed
// zero, a restart marker nor a fill byte. Returns where that marker starts, or the size.
std::size_t EndOfScan(const Bytes& b, std::size_t at) {
    for (; at + 1 < b.size(); ++at) {
        if (b[at] != 0xFF) {
            continue;
        }
        const unsigned char next = b[at + 1];
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) {
            return at;
        }
    }
    return b.size();
}

// Segments from the start-of-image marker on, through every scan, to the end-of-image marker; a
// frame header and a scan must come before it.
bool IsWholeJpeg(const Bytes& b) {
    bool frame = false;
    bool scan = false;
    std::size_t at = 2;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            return false;
        }
        while (at < b.size() && b[at] == 0xFF) {
            ++at;  // fill bytes before a marker
        }
        if (at >= b.size()) {
            return false;
        }
        const unsigned char marker = b[at++];
        if (marker == 0xD9) {
            return frame && scan;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue;  // markers without a segment
        }
        if (at + 2 > b.size()) {
            return false;
        }
        const std::size_t length = (std::size_t{b[at]} << 8) | b[at + 1];
        if (length < 2 || at + length > b.size()) {
            return false;
        }
        at += length;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            frame = true;
        }
        if (marker == 0xDA) {
            scan = true;
            at = EndOfScan(b, at);
        }
    }
    return false;
}

// Sub-blocks up to their zero-length terminator; the position after it, or 0 when cut short.
std::size_t AfterSubBlocks(const Bytes& b, std::size_t at) {
    while (at < b.size()) {
        const std::size_t length = b[at];
        at += 1 + length;
        if (length == 0) {
            return at;
        }
    }
    return 0;
}

std::size_t ColourTableSize(unsigned char flags) {
    return (flags & 0x80) != 0 ? 3 * (std::size_t{2} << (flags & 0x07)) : 0;
}

// Header, screen descriptor, blocks, then the trailer, with one image at least.
bool IsWholeGif(const Bytes& b) {
    if (b.size() < 13) {
        return false;
    }
    std::size_t at = 13 + ColourTableSize(b[10]);
    bool image = false;
    while (at < b.size()) {
        const unsigned char block = b[at];
        if (block == 0x3B) {
            return image;
        }
        if (block == 0x21 && at + 2 <= b.size()) {
            at = AfterSubBlocks(b, at + 2);
        } else if (block == 0x2C && at + 10 <= b.size()) {
            // Descriptor, local colour table, LZW code size, then the data.
            at += 10 + ColourTableSize(b[at + 9]) + 1;
            at = at <= b.size() ? AfterSubBlocks(b, at) : 0;
            image = true;
        } else {
            return false;
        }
        if (at == 0) {
            return false;
        }
    }
    return false;
}

// The pixel data the headers name lies within the file.
bool IsWholeBmp(const Bytes& b) {
    if (b.size() < 26) {
        return false;
    }
    const std::uint64_t offset = Le32(b, 10);
    const std::uint32_t headerSize = Le32(b, 14);
    std::uint64_t width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = Le16(b, 18);
        height = Le16(b, 20);
        bits = Le16(b, 24);
    } else if (headerSize >= 40 && b.size() >= 54) {
        width = static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(Le32(b, 18))));
        height = static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(Le32(b, 22))));
        bits = Le16(b, 28);
        compression = Le32(b, 30);
        imageSize = Le32(b, 34);
    } else {
        return false;
    }
    if (offset < 14 + headerSize || offset > b.size()) {
        return false;
    }
    if (width == 0 || height == 0) {
        return false;
    }
    // Uncompressed rows are padded to four bytes; a compressed image names its own size.
    const std::uint64_t room = b.size() - offset;
    if (compression == 0 || compression == 3 || compression == 6) {
        const std::uint64_t row = (width * bits + 31) / 32 * 4;
        return row > 0 && height <= room / row;
    }
    return imageSize > 0 && imageSize <= room;
}

// Every image the directory lists lies within the file.
bool IsWholeIcon(const Bytes& b) {
    if (b.size() < 6) {
        return false;
    }
    const std::size_t count = Le16(b, 4);
    if (count == 0 || 6 + 16 * count > b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint64_t size = Le32(b, entry + 8);
        const std::uint64_t offset = Le32(b, entry + 12);
        if (size == 0 || offset < 6 + 16 * count || offset + size > b.size()) {
            return false;
        }
    }
    return true;
}

// The runs give every byte of every line, and a 256-colour picture ends with its palette.
bool IsWholePcx(const Bytes& b) {
    constexpr std::size_t kHeader = 128;
    constexpr std::size_t kPalette = 769;  // 0x0C, then 256 colours
    if (b.size() < kHeader) {
        return false;
    }
    const std::int64_t xMin = Le16(b, 4), yMin = Le16(b, 6), xMax = Le16(b, 8), yMax = Le16(b, 10);
    if (xMax < xMin || yMax < yMin) {
        return false;
    }
    const bool palette = b[3] == 8 && b[65] == 1;
    if (palette && (b.size() < kHeader + kPalette || b[b.size() - kPalette] != 0x0C)) {
        return false;
    }
    const std::size_t end = palette ? b.size() - kPalette : b.size();
    std::uint64_t needed =
        std::uint64_t{Le16(b, 66)} * b[65] * static_cast<std::uint64_t>(yMax - yMin + 1);
    std::size_t at = kHeader;
    while (needed > 0) {
        if (at >= end) {
            return false;
        }
        const unsigned char byte = b[at++];
        if ((byte & 0xC0) == 0xC0) {
            if (at >= end) {
                return false;
            }
            ++at;
            needed -= std::min<std::uint64_t>(needed, byte & 0x3F);
        } else {
            --needed;
        }
    }
    return true;
}

}  // namespace

bool IsWholePicture(const Bytes& bytes) {
    switch (DetectPictureFormat(bytes)) {
        case PictureFormat::Jpeg:
            return IsWholeJpeg(bytes);
        case PictureFormat::Gif:
            return IsWholeGif(bytes);
        case PictureFormat::Bmp:
            return IsWholeBmp(bytes);
        case PictureFormat::Ico:
        case PictureFormat::Cur:
            return IsWholeIcon(bytes);
        case PictureFormat::Pcx:
            return IsWholePcx(bytes);
        case PictureFormat::Unknown:
            break;
    }
    return false;
}

}  // namespace miyoutong
