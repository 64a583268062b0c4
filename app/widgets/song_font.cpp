#include "app/widgets/song_font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace miyoutong {

QFont SongFont(int pixelSize) {
    const QString song = QString::fromUtf8("宋体");
    const QStringList fallbacks = {
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Serif SC"),
        // Not a Song face, but drawn from bitmaps at small sizes with SimSun's line height.
        QStringLiteral("WenQuanYi Zen Hei Sharp"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC"),
    };
    QFont::insertSubstitutions(song, fallbacks);
    QFont font;
    font.setFamilies(QStringList{song} + fallbacks);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

int SongLinePitch(const QFont& font) {
    // A font given in points (a skin's "font-size: 9pt") has no pixel size of its own.
    return std::min(QFontMetrics(font).lineSpacing(), QFontInfo(font).pixelSize());
}

int SongLineBaseline(const QFont& font) {
    // The glyphs drawn, not the face's declared line: some faces declare an ascent smaller than
    // their characters (WenQuanYi Zen Hei Sharp), others a much taller line (Noto CJK).
    const QRect ink =
        QFontMetrics(font).tightBoundingRect(QString::fromUtf8("会员昵称龄地区诚信值"));
    return std::max(0, (SongLinePitch(font) - ink.height()) / 2) - ink.top();
}

}  // namespace miyoutong
