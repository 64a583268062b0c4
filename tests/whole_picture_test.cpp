/*
 * Tests IsWholePicture. For each format written here, the complete file is accepted and every
 * shorter prefix, down to zero bytes, is rejected. A second test lists bytes that are no picture:
 * empty input, text, headers alone, and a JPEG whose segment length runs past the end. It also
 * shows that bytes after a complete JPEG still pass.
 */
#include "images/whole_picture.h"

#include <gtest/gtest.h>

#include <QImageWriter>

#include "support/jpeg_photo.h"
#include "support/picture_samples.h"
#include "support/qt_application.h"

namespace miyoutong {
namespace {

using testing_support::AsCursor;
using testing_support::FromByteArray;
using testing_support::PictureFixture;
using testing_support::Save;
using testing_support::Solid;
using testing_support::SolidPcx;

// A JPEG in several scans, as a browser shows it while it loads.
Bytes ProgressiveJpeg() {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    // Progressive writing splits the image into several scans, so the cuts below also fall between
    // whole scans.
    writer.setProgressiveScanWrite(true);
    QImage image = Solid(40, 30, QColor(200, 100, 50));
    for (int x = 0; x < 40; ++x) {
        // A diagonal of changing colours gives the scans more to carry than one flat colour.
        image.setPixelColor(x, x % 30, QColor(x * 6, 255 - x * 6, 128));
    }
    EXPECT_TRUE(writer.write(image));
    return FromByteArray(data);
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST(WholePicture, EveryFormatWholeAndNoPartOfIt) {
    testing_support::TestApplication();
    const Bytes ico = Save(Solid(32, 32, QColor(20, 40, 220)), "ICO");
    const struct {
        const char* name;
        Bytes whole;
    } pictures[] = {
        {"jpeg", Save(Solid(60, 40, QColor(220, 30, 30)), "JPEG")},
        {"progressive jpeg", ProgressiveJpeg()},
        {"tagged jpeg", Text(testing_support::JpegPhoto("member 42"))},
        {"bmp", Save(Solid(61, 40, QColor(30, 200, 60)), "BMP")},
        {"ico", ico},
        {"cur", AsCursor(ico)},
        {"gif", PictureFixture("wide.gif")},
        {"pcx", SolidPcx(61, 30, QColor(250, 200, 10))},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        // Each sample must be over 20 bytes, so a stub file fails here instead of passing the cut
        // loop with almost nothing to cut.
        ASSERT_GT(picture.whole.size(), 20u);
        EXPECT_TRUE(IsWholePicture(picture.whole));
        // Cut anywhere, it is no picture any more.
        for (size_t size = 0; size < picture.whole.size(); ++size) {
            // size runs from zero to one short of the whole, so every proper prefix is tried, the
            // empty one included.
            const Bytes part(picture.whole.begin(),
                             picture.whole.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_FALSE(IsWholePicture(part)) << size << " of " << picture.whole.size();
        }
    }
}

TEST(WholePicture, WhatIsNoPicture) {
    const Bytes jpeg = Text(testing_support::JpegPhoto(""));
    Bytes trailing = jpeg;
    // Three bytes after the end of the image, a zero among them, must not make the check fail.
    trailing.insert(trailing.end(), {'x', 'y', 0});
    EXPECT_TRUE(IsWholePicture(trailing)) << "bytes after the end of the image are left alone";

    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"an error page", Text("<html><body><h1>404 Not Found</h1></body></html>")},
        {"text", Text("JPEG1" + std::string(500, 'x'))},
        {"start and end of an image only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"jpeg with a segment longer than the file",
         Text(std::string("\xFF\xD8\xFF\xFE\x7F\xFF", 6) + std::string(100, 'c'))},
        {"jpeg whose last byte is not its end",
         [&] {
             Bytes b = jpeg;
             // Overwriting the final byte leaves a JPEG whose last byte is no longer its end.
             b.back() = 0x00;
             return b;
         }()},
        {"gif header alone", Text("GIF89a")},
        {"bitmap header alone", Text("BM" + std::string(60, '\0'))},
        {"icon without images", {0, 0, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IsWholePicture(c.bytes)) << c.name;
    }
}

}  // namespace
}  // namespace miyoutong
