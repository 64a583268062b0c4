/*
 * Checks that DetectPictureFormat names a picture format from the leading bytes alone, using one
 * table of cases run in a single loop. Each case pairs a label, the bytes and the expected
 * PictureFormat. The cases cover each known signature, signatures cut short, near misses, and
 * inputs the detector does not name (png, html text), which must come back Unknown.
 */
#include "images/picture_format.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace miyoutong {
namespace {

// Builds Bytes from a brace list so each case can write its bytes inline.
Bytes Of(std::initializer_list<unsigned char> bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// The first bytes alone decide; what follows them does not matter.
TEST(PictureFormatTest, FirstBytesNameTheFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        PictureFormat format;
    };
    // Near misses show how strict the check is: ico and cur differ only in the third byte (1 gives
    // Ico, 2 gives Cur, 3 gives Unknown), pcx accepts any version byte but needs 1 in the third
    // byte, and gif needs all six bytes with 87a or 89a.
    const Case cases[] = {
        {"empty", {}, PictureFormat::Unknown},
        {"jpeg", Of({0xFF, 0xD8, 0xFF, 0xE0}), PictureFormat::Jpeg},
        {"jpeg marker alone", Of({0xFF, 0xD8}), PictureFormat::Jpeg},
        {"half a jpeg marker", Of({0xFF}), PictureFormat::Unknown},
        {"bmp", Of({'B', 'M', 0x36, 0x00}), PictureFormat::Bmp},
        {"bmp lower case", Of({'b', 'm', 0x36, 0x00}), PictureFormat::Unknown},
        {"gif87a", Of({'G', 'I', 'F', '8', '7', 'a', 1}), PictureFormat::Gif},
        {"gif89a", Of({'G', 'I', 'F', '8', '9', 'a'}), PictureFormat::Gif},
        {"gif88a", Of({'G', 'I', 'F', '8', '8', 'a'}), PictureFormat::Unknown},
        {"gif cut short", Of({'G', 'I', 'F', '8', '9'}), PictureFormat::Unknown},
        {"ico", Of({0x00, 0x00, 0x01, 0x00, 0x01, 0x00}), PictureFormat::Ico},
        {"cur", Of({0x00, 0x00, 0x02, 0x00, 0x01, 0x00}), PictureFormat::Cur},
        {"type 3", Of({0x00, 0x00, 0x03, 0x00}), PictureFormat::Unknown},
        {"ico cut short", Of({0x00, 0x00, 0x01}), PictureFormat::Unknown},
        {"pcx version 5", Of({0x0A, 0x05, 0x01, 0x08}), PictureFormat::Pcx},
        {"pcx any version", Of({0x0A, 0x00, 0x01}), PictureFormat::Pcx},
        {"pcx without run-length coding", Of({0x0A, 0x05, 0x00, 0x08}), PictureFormat::Unknown},
        {"pcx cut short", Of({0x0A, 0x05}), PictureFormat::Unknown},
        {"png", Of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), PictureFormat::Unknown},
        {"text", Of({'<', 'h', 't', 'm', 'l', '>'}), PictureFormat::Unknown},
    };
    for (const Case& c : cases) {
        // Labels any failure in this iteration with the case name, since the loop has one line for
        // every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectPictureFormat(c.bytes), c.format);
    }
}

}  // namespace
}  // namespace miyoutong
