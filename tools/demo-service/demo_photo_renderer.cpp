/*
 * Draws each member's photo from a DemoRandom seeded with the member's look. The photo has a
 * gradient background with translucent spots, a simple figure, a light band with the ID in segment
 * digits and per-pixel grain, and is then encoded as JPEG. Every draw comes from one generator in
 * a fixed order, so adding, removing or reordering a draw changes everything drawn after it.
 * PadPhoto and BrokenPhoto derive a larger or a damaged body from an encoded photo.
 */
#include "tools/demo-service/demo_photo_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

#include "tools/demo-service/demo_random.h"

namespace miyoutong::demo {

namespace {

QColor RandomColor(DemoRandom& random, int low, int high) {
    // Each channel is drawn into its own variable, which fixes the order of the three draws as
    // red, green, blue.
    const int red = random.Between(low, high);
    const int green = random.Between(low, high);
    const int blue = random.Between(low, high);
    return QColor(red, green, blue);
}

// Seven-segment digits drawn with rectangles: no font is needed, so no GUI application either.
void DrawDigits(QPainter& painter, const std::string& digits, int y, const QColor& color) {
    // Bit s of each entry lights segments[s] below, in the array's order from top to middle.
    static constexpr std::array<int, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                      0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    constexpr int w = 7, h = 13, t = 2, gap = 3;
    // Width of the whole row: eight digits take 8 × 10 − 3 = 77 pixels, so x starts at (100 − 77)
    // / 2 = 11 to centre them.
    const int total = static_cast<int>(digits.size()) * (w + gap) - gap;
    int x = (kPhotoWidth - total) / 2;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            continue;
        }
        const int bits = kSegments[static_cast<std::size_t>(c - '0')];
        const std::array<QRect, 7> segments = {
            QRect(x + 1, y, w - 2, t),                      // top
            QRect(x + w - t, y + 1, t, h / 2 - 1),          // upper right
            QRect(x + w - t, y + h / 2 + 1, t, h / 2 - 1),  // lower right
            QRect(x + 1, y + h - t, w - 2, t),              // bottom
            QRect(x, y + h / 2 + 1, t, h / 2 - 1),          // lower left
            QRect(x, y + 1, t, h / 2 - 1),                  // upper left
            QRect(x + 1, y + h / 2 - 1, w - 2, t)};         // middle
        for (std::size_t s = 0; s < segments.size(); ++s) {
            if (bits & (1 << s)) {
                painter.fillRect(segments[s], color);
            }
        }
        x += w + gap;
    }
}

void DrawFigure(QPainter& painter, DemoRandom& random, const DemoMember& member) {
    const QColor skin =
        QColor(random.Between(200, 245), random.Between(160, 210), random.Between(130, 180));
    const QColor hair = RandomColor(random, 20, 90);
    const QColor clothes = RandomColor(random, 40, 220);
    const double headX = 50 + random.Between(-8, 8);
    const double headY = 48 + random.Between(-5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hair);
    if (member.gender == 1) {
        // Gender 1 gets a tall rounded shape of hair that reaches below the face; others get a
        // round cap set slightly above the head centre.
        painter.drawRoundedRect(QRectF(headX - 25, headY - 27, 50, 70), 22, 22);
    } else {
        painter.drawEllipse(QPointF(headX, headY - 6), 22, 22);
    }
    painter.setBrush(clothes);
    // The shoulders span y 82 to 142, past the 125-pixel bottom edge, and their lower part is
    // later covered by the label band.
    painter.drawEllipse(QPointF(headX, 112), 38, 30);
    painter.setBrush(skin);
    painter.drawEllipse(QPointF(headX, headY), 18, 22);
    painter.setBrush(QColor(40, 30, 30));
    painter.drawEllipse(QPointF(headX - 7, headY - 2), 2, 2.5);
    painter.drawEllipse(QPointF(headX + 7, headY - 2), 2, 2.5);
    QPainterPath smile;
    smile.moveTo(headX - 6, headY + 9);
    smile.quadTo(headX, headY + 9 + random.Between(1, 5), headX + 6, headY + 9);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(150, 60, 60), 1.5));
    painter.drawPath(smile);
    painter.setPen(Qt::NoPen);
}

// A fine grain, as a camera gives, so the file has the size of a real small photo.
void AddGrain(QImage& image, DemoRandom& random) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The same offset goes to all three channels, which lightens or darkens the pixel
            // without tinting it; clamping keeps each channel within 0 to 255.
            const int noise = random.Between(-14, 14);
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255),
                           std::clamp(qGreen(pixel) + noise, 0, 255),
                           std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
}

}  // namespace

std::string RenderMemberPhoto(const DemoMember& member) {
    DemoRandom random(member.look);
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient background(0, 0, random.Between(0, kPhotoWidth), kPhotoHeight);
        background.setColorAt(0, RandomColor(random, 90, 250));
        background.setColorAt(1, RandomColor(random, 30, 200));
        painter.fillRect(image.rect(), background);
        painter.setPen(Qt::NoPen);
        for (int i = random.Between(3, 8); i > 0; --i) {
            QColor spot = RandomColor(random, 120, 255);
            spot.setAlpha(random.Between(40, 110));
            painter.setBrush(spot);
            const int radius = random.Between(4, 16);
            painter.drawEllipse(QPoint(random.Between(0, kPhotoWidth), random.Between(0, 80)),
                                radius, radius);
        }
        DrawFigure(painter, random, member);
        // A 19-pixel band of mostly opaque white along the bottom. The 13-pixel digits start 16
        // pixels above the bottom edge and end 3 pixels above it.
        painter.fillRect(QRect(0, kPhotoHeight - 19, kPhotoWidth, 19), QColor(255, 255, 255, 200));
        DrawDigits(painter, member.id, kPhotoHeight - 16, QColor(30, 30, 30));
    }
    AddGrain(image, random);

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // Quality 88. If saving fails, for example without a JPEG writer, the photo is empty.
    if (!image.save(&buffer, "JPG", 88)) {
        return {};
    }
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

bool PhotosCanBeEncoded() {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    return pixel.save(&buffer, "JPG");
}

std::string PadPhoto(std::string jpeg, int minimumBytes) {
    constexpr std::size_t kMaxSegmentPayload = 65533;  // the length field counts itself
    // Anything without the 0xFF 0xD8 start marker, a non-positive minimum, or a file already large
    // enough comes back unchanged.
    if (jpeg.size() < 2 || jpeg.compare(0, 2, "\xFF\xD8") != 0 || minimumBytes <= 0 ||
        jpeg.size() >= static_cast<std::size_t>(minimumBytes)) {
        return jpeg;
    }
    std::string padding;
    // Example: padding 3,000 bytes to 10,000 leaves 7,000 missing, giving a payload of 6,996, a
    // length field of 6,998 and one 7,000-byte segment. When four or fewer bytes are missing, a
    // one-byte payload is used, so the result can exceed the minimum by up to four bytes.
    for (std::size_t missing = static_cast<std::size_t>(minimumBytes) - jpeg.size(); missing > 0;) {
        // A segment adds its 4 marker and length bytes to the payload.
        const std::size_t payload = std::min(kMaxSegmentPayload, missing > 4 ? missing - 4 : 1);
        const std::size_t length = payload + 2;
        padding += "\xFF\xFE";
        // The length field is big-endian, high byte first; with the payload capped at 65,533 it
        // never exceeds 65,535.
        padding += static_cast<char>(length >> 8);
        padding += static_cast<char>(length & 0xFF);
        padding.append(payload, ' ');
        missing -= std::min(missing, payload + 4);
    }
    // The segments go right after the start marker, ahead of the file's own segments.
    jpeg.insert(2, padding);
    return jpeg;
}

std::string BrokenPhoto(const DemoMember& member, const std::string& goodPhoto) {
    // Members with an odd look get the first third of their real photo, unless that photo is
    // empty.
    if ((member.look & 1) != 0 && !goodPhoto.empty()) {
        return goodPhoto.substr(0, goodPhoto.size() / 3);
    }
    // Otherwise the body is an HTML error text followed by 600 bytes drawn from a generator seeded
    // with the look, so a member gets the same bytes on each request.
    DemoRandom random(member.look);
    std::string bytes = "<html><body>503 Service Temporarily Unavailable</body></html>\n";
    for (int i = 0; i < 600; ++i) {
        bytes += static_cast<char>(random.Between(0, 255));
    }
    return bytes;
}

}  // namespace miyoutong::demo
