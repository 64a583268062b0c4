/*
 * Tests the PictureBox widget. It picks the format from the leading bytes alone, and clears itself
 * for unknown, undecodable or oversized data. It shrinks large pictures to fit while keeping their
 * proportions, and centres every picture. It plays an animated GIF and reports left double-clicks.
 * The fixture creates the Qt application and shows a 100 x 125 box. The file ends with a
 * hand-written GIF block walker that checks the placeholder spinner byte by byte and again through
 * Qt's reader.
 */
#include "app/widgets/picture_box.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>

#include "app/widgets/placeholder_picture.h"
#include "images/pcx_decoder.h"
#include "images/picture_format.h"
#include "support/picture_samples.h"
#include "support/qt_application.h"

namespace miyoutong {
namespace {

using testing_support::AsCursor;
using testing_support::PictureFixture;
using testing_support::Save;
using testing_support::Solid;
using testing_support::SolidPcx;
using testing_support::TestApplication;

// Compares red, green and blue only, each within the tolerance, so lossy JPEG colours can still
// match.
bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Qt application must exist before any widget is created.
        TestApplication();
        box_ = std::make_unique<PictureBox>();
        box_->resize(100, 125);  // 图片框1
        box_->show();
    }

    std::unique_ptr<PictureBox> box_;
};

// For each format, the test checks the detected format, the size, and one pixel's colour.
TEST_F(PictureBoxTest, ShowsEveryKnownFormat) {
    const Bytes ico = Save(Solid(32, 32, QColor(20, 40, 220)), "ICO");
    struct Case {
        const char* name;
        Bytes bytes;
        PictureFormat format;
        QSize size;
        QPoint probe;
        QColor colour;
        int tolerance;
    };
    const Case cases[] = {
        {"jpeg",
         Save(Solid(60, 40, QColor(220, 30, 30)), "JPEG"),
         PictureFormat::Jpeg,
         {60, 40},
         {30, 20},
         QColor(220, 30, 30),
         12},
        {"bmp",
         Save(Solid(60, 40, QColor(30, 200, 60)), "BMP"),
         PictureFormat::Bmp,
         {60, 40},
         {30, 20},
         QColor(30, 200, 60),
         0},
        {"ico", ico, PictureFormat::Ico, {32, 32}, {16, 16}, QColor(20, 40, 220), 0},
        {"cur", AsCursor(ico), PictureFormat::Cur, {32, 32}, {16, 16}, QColor(20, 40, 220), 0},
        {"pcx",
         SolidPcx(61, 30, QColor(250, 200, 10)),
         PictureFormat::Pcx,
         {61, 30},
         {60, 29},
         QColor(250, 200, 10),
         0},
        {"gif",
         PictureFixture("wide.gif"),
         PictureFormat::Gif,
         {160, 80},
         {10, 40},
         QColor(200, 30, 30),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectPictureFormat(c.bytes), c.format);
        // Clearing first makes HasPicture reflect this case, not the previous one.
        box_->SetPicture({});
        ASSERT_FALSE(box_->HasPicture());
        box_->SetPicture(c.bytes);
        ASSERT_TRUE(box_->HasPicture());
        EXPECT_FALSE(box_->IsAnimated());
        EXPECT_EQ(box_->PictureSize(), c.size);
        const QColor shown = box_->CurrentImage().pixelColor(c.probe);
        // For the PCX case the probe (60, 29) is the bottom-right pixel of an odd 61-pixel width.
        EXPECT_TRUE(Near(shown, c.colour, c.tolerance)) << shown.name().toStdString();
    }
}

// The first bytes decide the format; Qt's own guess is never asked.
TEST_F(PictureBoxTest, UnknownOrUndecodableBytesLeaveTheBoxEmpty) {
    // Qt could read the PNG, but it must still be refused.
    const Bytes png = Save(Solid(10, 10, Qt::red), "PNG");
    const Bytes bmp = Save(Solid(10, 10, Qt::red), "BMP");
    const Bytes jpeg = Save(Solid(10, 10, Qt::red), "JPEG");
    // Puts the magic bytes in front of a whole other file, so the mark and the data disagree.
    auto behind = [](std::initializer_list<unsigned char> magic, const Bytes& rest) {
        Bytes out;
        out.reserve(magic.size() + rest.size());
        out.assign(magic.begin(), magic.end());
        out.resize(magic.size() + rest.size());
        std::copy(rest.begin(), rest.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(magic.size()));
        return out;
    };
    // Overwrites the first bytes in place and keeps the length.
    auto replaced = [](Bytes bytes, std::initializer_list<unsigned char> magic) {
        std::copy(magic.begin(), magic.end(), bytes.begin());
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"png, which Qt could read", png},
        {"bmp data behind a jpeg mark", behind({0xFF, 0xD8}, bmp)},
        {"jpeg data under a bmp mark", replaced(jpeg, {'B', 'M'})},
        {"gif mark and nothing else", ToBytes("GIF89a")},
        {"gif mark of an unknown version",
         replaced(PictureFixture("wide.gif"), {'G', 'I', 'F', '8', '8'})},
        {"icon mark and nothing else", {0, 0, 1, 0}},
        {"cursor mark with garbage", {0, 0, 2, 0, 9, 9, 9, 9}},
        {"pcx mark with no header", {0x0A, 5, 1, 8}},
        {"text", ToBytes("<html>not a picture</html>")},
    };
    for (const Case& c : cases) {
        // A valid picture is loaded first, so each case proves that bad bytes clear a picture
        // already shown.
        box_->SetPicture(Save(Solid(20, 20, Qt::blue), "BMP"));
        ASSERT_TRUE(box_->HasPicture());
        box_->SetPicture(c.bytes);
        EXPECT_FALSE(box_->HasPicture()) << c.name;
        EXPECT_TRUE(box_->PictureRect().isEmpty()) << c.name;
    }
}

// Far beyond any photo, and a header claiming more could keep the window busy for seconds (a
// GIF canvas is repainted at every frame); the same bounds as the PCX reader.
TEST_F(PictureBoxTest, PicturesBeyondTheSizeLimitsAreRefused) {
    // The GIF header holds the canvas width at bytes 6-7 and the height at bytes 8-9, low byte
    // first.
    auto withGifCanvas = [](int width, int height) {
        Bytes gif = PictureFixture("wide.gif");
        gif[6] = static_cast<unsigned char>(width & 0xFF);
        gif[7] = static_cast<unsigned char>(width >> 8);
        gif[8] = static_cast<unsigned char>(height & 0xFF);
        gif[9] = static_cast<unsigned char>(height >> 8);
        return gif;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool shown;
    };
    // A side of exactly kPcxMaxSide is accepted and one pixel more is refused, for both BMP and a
    // GIF canvas.
    const Case cases[] = {
        {"bmp at the widest", Save(Solid(kPcxMaxSide, 1, Qt::red), "BMP"), true},
        {"bmp one pixel wider", Save(Solid(kPcxMaxSide + 1, 1, Qt::red), "BMP"), false},
        {"jpeg of too many pixels", Save(Solid(4097, 4097, Qt::red), "JPEG"), false},
        {"gif canvas at the tallest", withGifCanvas(160, kPcxMaxSide), true},
        {"gif canvas one pixel taller", withGifCanvas(160, kPcxMaxSide + 1), false},
    };
    for (const Case& c : cases) {
        box_->SetPicture({});
        box_->SetPicture(c.bytes);
        EXPECT_EQ(box_->HasPicture(), c.shown) << c.name;
    }
}

TEST_F(PictureBoxTest, LargePicturesShrinkKeepingProportionsAndAllAreCentred) {
    // The box is 100 x 125 with a one-pixel border: 98 x 123 inside, from (1, 1).
    struct Case {
        QSize picture;
        QRect drawn;
    };
    // Traces: 160x80 scales by 98/160 to 98x49, top 1 + (123-49)/2 = 38. 50x300 scales by 123/300
    // to 20 wide, left 1 + (98-20)/2 = 40. 42x42 keeps its size, at left 1 + 56/2 = 29 and top 1 +
    // 81/2 = 41.
    const Case cases[] = {
        {{160, 80}, {1, 38, 98, 49}},   // too wide
        {{50, 300}, {40, 1, 20, 123}},  // too tall
        {{99, 10}, {1, 58, 98, 9}},     // one pixel too wide
        {{98, 123}, {1, 1, 98, 123}},   // fits exactly
        {{42, 42}, {29, 41, 42, 42}},   // small: own size
        {{1, 1}, {49, 62, 1, 1}},
    };
    for (const Case& c : cases) {
        const QColor colour(10, 120, 240);
        box_->SetPicture(Save(Solid(c.picture.width(), c.picture.height(), colour), "BMP"));
        EXPECT_EQ(box_->PictureRect(), c.drawn) << c.picture.width() << "x" << c.picture.height();

        // What is on screen: the picture inside its rectangle, the background around it.
        const QImage shot = box_->grab().toImage();
        EXPECT_EQ(shot.pixelColor(c.drawn.center()), colour);
        if (c.drawn.left() > 1) {
            EXPECT_NE(shot.pixelColor(c.drawn.left() - 1, c.drawn.center().y()), colour);
        }
        if (c.drawn.top() > 1) {
            EXPECT_NE(shot.pixelColor(c.drawn.center().x(), c.drawn.top() - 1), colour);
        }
    }
}

TEST_F(PictureBoxTest, AnimatedGifPlays) {
    box_->SetPicture(PlaceholderPicture());
    ASSERT_TRUE(box_->HasPicture());
    EXPECT_TRUE(box_->IsAnimated());
    EXPECT_EQ(box_->PictureSize(), QSize(42, 42));
    // The placeholder is 42 x 42, so it is centred like the 42x42 case above.
    EXPECT_EQ(box_->PictureRect(), QRect(29, 41, 42, 42));
    const QImage first = box_->CurrentImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box_->CurrentImage() != first; }, 2000));
    // It reaches the last frame and starts again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box_->FrameNumber() == 12; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box_->FrameNumber() == 1; }, 3000));
    EXPECT_TRUE(box_->IsAnimated());

    box_->SetPicture({});
    EXPECT_FALSE(box_->HasPicture());
    EXPECT_FALSE(box_->IsAnimated());
    // With no picture the frame number is -1.
    EXPECT_EQ(box_->FrameNumber(), -1);
}

TEST_F(PictureBoxTest, LeftDoubleClickIsReported) {
    QSignalSpy spy(box_.get(), &PictureBox::doubleClicked);
    // A single click and a right double-click emit nothing; only the left double-click counts.
    QTest::mouseClick(box_.get(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(box_.get(), Qt::RightButton);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(box_.get(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

// ---- the placeholder picture, read block by block ----

struct GifFacts {
    // Set only when the walk reaches the trailer byte 0x3B; any unknown block leaves it false.
    bool valid = false;
    std::string version;
    int width = 0;
    int height = 0;
    int frames = 0;
    // One entry per graphic control extension, in hundredths of a second.
    std::vector<int> delays;
    std::optional<int> loopCount;  // from the NETSCAPE2.0 block
};

// Walks the blocks in order: the 13-byte header and logical screen descriptor, an optional global
// colour table, then extensions (0x21), images (0x2C) and the trailer. It counts images and
// collects delays and the loop count.
GifFacts ReadGif(const Bytes& b) {
    GifFacts facts;
    std::size_t at = 0;
    // True when n more bytes remain from `at`.
    auto need = [&](std::size_t n) { return at + n <= b.size(); };
    // Sub-blocks are a length byte followed by that many bytes; a zero length ends the chain, and
    // the final step moves past it.
    auto skipSubBlocks = [&] {
        while (need(1) && b[at] != 0) {
            at += 1 + b[at];
        }
        at += 1;
    };
    if (!need(13)) {
        return facts;
    }
    facts.version = std::string(b.begin(), b.begin() + 6);
    facts.width = b[6] | b[7] << 8;
    facts.height = b[8] | b[9] << 8;
    at = 13;
    if (b[10] & 0x80) {
        // The table holds 2^(n+1) colours of 3 bytes each; for example, n = 7 gives 3 * 256 = 768
        // bytes.
        at += 3 * (std::size_t{1} << ((b[10] & 0x07) + 1));
    }
    while (need(1)) {
        const unsigned char kind = b[at++];
        if (kind == 0x3B) {
            facts.valid = true;
            break;
        }
        if (kind == 0x21 && need(1)) {
            const unsigned char label = b[at++];
            if (label == 0xF9 && need(6)) {
                // `at` is on the block-size byte, then the packed byte, so the delay is at +2 and
                // +3, low byte first.
                facts.delays.push_back(b[at + 2] | b[at + 3] << 8);
            }
            if (label == 0xFF && need(16) &&
                std::string(b.begin() + at + 1, b.begin() + at + 12) == "NETSCAPE2.0") {
                // After the size byte and the 11-byte name come the sub-block length, the
                // sub-block id, then the loop count at +14 and +15.
                facts.loopCount = b[at + 14] | b[at + 15] << 8;
            }
            skipSubBlocks();
        } else if (kind == 0x2C && need(10)) {
            // The image descriptor has 9 bytes after 0x2C (position and size, 8 bytes, then the
            // packed flags), followed by an optional local colour table.
            const unsigned char flags = b[at + 8];
            at += 9;
            if (flags & 0x80) {
                at += 3 * (std::size_t{1} << ((flags & 0x07) + 1));
            }
            at += 1;  // LZW code size
            skipSubBlocks();
            ++facts.frames;
        } else {
            break;
        }
    }
    return facts;
}

TEST(PlaceholderPicture, IsALoopingSpinnerOf13FramesOfATenthOfASecond) {
    TestApplication();
    const Bytes bytes = PlaceholderPicture();
    ASSERT_FALSE(bytes.empty());
    const GifFacts facts = ReadGif(bytes);
    ASSERT_TRUE(facts.valid);
    EXPECT_EQ(facts.version, "GIF89a");
    EXPECT_EQ(facts.width, 42);
    EXPECT_EQ(facts.height, 42);
    EXPECT_EQ(facts.frames, 13);
    EXPECT_EQ(facts.delays, std::vector<int>(13, 10));
    EXPECT_EQ(facts.loopCount, 0);  // 0: for ever

    // And as Qt's reader sees it.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.size(), QSize(42, 42));
    EXPECT_EQ(reader.imageCount(), 13);
    // Qt reports -1 for the file's loop count of 0, and each delay in milliseconds: 100 for 10
    // hundredths.
    EXPECT_EQ(reader.loopCount(), -1);  // Qt's word for "for ever"
    int frames = 0;
    while (reader.canRead()) {
        ASSERT_FALSE(reader.read().isNull());
        EXPECT_EQ(reader.nextImageDelay(), 100);
        ++frames;
    }
    EXPECT_EQ(frames, 13);
}

}  // namespace
}  // namespace miyoutong
