#include "app/widgets/info_label.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include "app/widgets/song_font.h"

namespace miyoutong {

InfoLabel::InfoLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a character whose glyph starts a pixel left of its place (性 in some faces).
    setContentsMargins(1, 0, 0, 0);
}

// Every paragraph (the text between line breaks, "\r\n" among them) is wrapped to the label's
// width, breaking between words or, for a word too long, inside it; each line then goes one
// pitch below the one before. visit(layout, line) for each line.
template <typename Visit>
void InfoLabel::Layout(Visit visit) const {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    const QRect area = contentsRect();
    const int pitch = SongLinePitch(font());
    const int baseline = SongLineBaseline(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int top = area.top();
    for (const QString& paragraph : text().split(kBreak)) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(area.left(), top + baseline - line.ascent()));
            top += pitch;
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            visit(layout, layout.lineAt(i));
        }
    }
}

std::vector<InfoLabel::Line> InfoLabel::Lines() const {
    std::vector<Line> lines;
    const QFontMetrics metrics(font());
    Layout([&](const QTextLayout& layout, const QTextLine& line) {
        Line out;
        out.text = layout.text().mid(line.textStart(), line.textLength());
        if (!out.text.trimmed().isEmpty()) {
            const QPoint origin(qRound(line.x()), qRound(line.y() + line.ascent()));
            out.ink = metrics.tightBoundingRect(out.text).translated(origin);
        }
        lines.push_back(out);
    });
    return lines;
}

void InfoLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    Layout([&](const QTextLayout&, const QTextLine& line) { line.draw(&painter, {}); });
}

}  // namespace miyoutong
