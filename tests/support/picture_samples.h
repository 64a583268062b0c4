#pragma once

// Pictures of every format the picture box shows, made for tests: with Qt where it writes the
// format, by hand for PCX, from the fixtures for GIF.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <algorithm>

#include "text/bytes.h"

namespace miyoutong::testing_support {

inline Bytes FromByteArray(const QByteArray& data) {
    return Bytes(data.begin(), data.end());
}

// A picture of tests/fixtures/pictures.
inline Bytes PictureFixture(const char* name) {
    QFile file(QStringLiteral(MIYOUTONG_FIXTURES_DIR "/pictures/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return FromByteArray(file.readAll());
}

inline QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline Bytes Save(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return FromByteArray(data);
}

// An icon file turned into a cursor file: type 2, hot spot (0, 0) where the icon keeps its
// plane and bit counts.
inline Bytes AsCursor(Bytes ico) {
    ico[2] = 2;
    for (std::size_t at = 6 + 4; at < 6 + 8; ++at) {
        ico[at] = 0;
    }
    return ico;
}

// An 8-bit PCX of one colour, with its 256-colour palette at the end.
inline Bytes SolidPcx(int width, int height, QColor colour) {
    Bytes out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = static_cast<unsigned char>((width - 1) & 0xFF);
    out[9] = static_cast<unsigned char>((width - 1) >> 8);
    out[10] = static_cast<unsigned char>((height - 1) & 0xFF);
    out[11] = static_cast<unsigned char>((height - 1) >> 8);
    out[65] = 1;
    const int bytesPerLine = width + width % 2;
    out[66] = static_cast<unsigned char>(bytesPerLine & 0xFF);
    out[67] = static_cast<unsigned char>(bytesPerLine >> 8);
    for (int y = 0; y < height; ++y) {
        for (int left = bytesPerLine; left > 0;) {
            const int run = std::min(left, 63);
            out.push_back(static_cast<unsigned char>(0xC0 | run));
            out.push_back(1);
            left -= run;
        }
    }
    out.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        const QColor c = i == 1 ? colour : QColor(0, 0, 0);
        out.insert(out.end(),
                   {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                    static_cast<unsigned char>(c.blue())});
    }
    return out;
}

}  // namespace miyoutong::testing_support
