#include "app/widgets/group_box.h"

#include <QPaintEvent>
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

const GroupBox::CaptionMeasures& GroupBox::Measures() const {
    if (measured_ && measures_.title == title() && measures_.font == font()) {
        return measures_;
    }
    const QFontMetrics metrics(font());
    measures_.title = title();
    measures_.font = font();
    measures_.ink = metrics.tightBoundingRect(measures_.title);
    measures_.baseline = SongLineBaseline(measures_.font);
    const int width = metrics.horizontalAdvance(measures_.title);
    const int height =
        std::max(SongLinePitch(measures_.font), measures_.baseline + measures_.ink.bottom() + 1);
    measures_.band = QRect(kCaptionLeft, 0, width + 2 * kCaptionPadding, height);
    measured_ = true;
    return measures_;
}

QRect GroupBox::CaptionRect() const {
    return Measures().band;
}

QRect GroupBox::CaptionInkRect() const {
    const CaptionMeasures& caption = Measures();
    return caption.ink.translated(caption.band.left() + kCaptionPadding,
                                  caption.band.top() + caption.baseline);
}

// The caption takes one line of the window's pitch, not the face's own line height, so a tall
// CJK face does not push it down onto the controls at the top of the box.
void GroupBox::paintEvent(QPaintEvent* event) {
    const CaptionMeasures& caption = Measures();
    QPainter painter(this);
    const int lineY = caption.band.height() / 2;
    const QRect frame(0, lineY, width() - 2, height() - lineY - 2);

    // Etched: a shadow line with a light line just inside and below it.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);

    if (caption.title.isEmpty() || !event->rect().intersects(caption.band)) {
        return;
    }
    painter.fillRect(caption.band, palette().color(backgroundRole()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(
        QPoint(caption.band.left() + kCaptionPadding, caption.band.top() + caption.baseline),
        caption.title);
}

}  // namespace miyoutong
