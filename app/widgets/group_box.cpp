#include "app/widgets/group_box.h"

#include <QPainter>
#include <algorithm>

#include "app/widgets/song_font.h"

namespace miyoutong {

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;

}  // namespace

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setAlignment(Qt::AlignLeft);
    setFocusPolicy(Qt::NoFocus);
    setFlat(false);
}

QRect GroupBox::CaptionRect() const {
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(title());
    const QRect ink = metrics.tightBoundingRect(title());
    const int height = std::max(SongLinePitch(font()), SongLineBaseline(font()) + ink.bottom() + 1);
    return QRect(kCaptionLeft, 0, width + 2 * kCaptionPadding, height);
}

QRect GroupBox::CaptionInkRect() const {
    const QRect band = CaptionRect();
    return QFontMetrics(font()).tightBoundingRect(title()).translated(
        band.left() + kCaptionPadding, band.top() + SongLineBaseline(font()));
}

// The caption takes one line of the window's pitch, not the face's own line height, so a tall
// CJK face does not push it down onto the controls at the top of the box.
void GroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect captionRect = CaptionRect();
    const int lineY = captionRect.height() / 2;
    const QRect frame(0, lineY, width() - 2, height() - lineY - 2);

    // Etched: a shadow line with a light line just inside and below it.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);

    const QString caption = title();
    if (caption.isEmpty()) {
        return;
    }
    painter.fillRect(captionRect, palette().color(backgroundRole()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(
        QPoint(captionRect.left() + kCaptionPadding, captionRect.top() + SongLineBaseline(font())),
        caption);
}

}  // namespace miyoutong
