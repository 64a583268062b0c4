#include "app/widgets/info_label.h"

#include <QFontInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include "app/widgets/song_font.h"

namespace miyoutong {

namespace {

// Smaller Chinese characters can no longer be told apart.
constexpr int kSmallestPixelSize = 8;

using Paragraphs = std::vector<std::unique_ptr<QTextLayout>>;

// Every paragraph (the text between line breaks, "\r\n" among them) wrapped to `width`, breaking
// between words or, for a word too long, inside it. The lines are not placed yet.
Paragraphs Wrap(const QString& text, const QFont& font, int width) {
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Paragraphs paragraphs;
    for (const QString& paragraph : text.split(kBreak)) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
        }
        layout->endLayout();
        paragraphs.push_back(std::move(layout));
    }
    return paragraphs;
}

// The text wrapped in one font, and the height of the blank lines that lets it fit.
struct Fit {
    QFont font;
    Paragraphs paragraphs;
    int pitch = 0;
    int baseline = 0;
    int blankPitch = 0;
};

// The label's own font when the text fits with blank lines of a full pitch, or with thinner
// blank lines (not below a quarter of the pitch); otherwise the largest smaller size at which it
// does, or the smallest size at all.
Fit FitText(const QString& text, const QFont& labelFont, const QRect& area) {
    const int ownSize = QFontInfo(labelFont).pixelSize();
    for (int pixels = ownSize;; --pixels) {
        QFont font = labelFont;
        if (pixels != ownSize) {
            font.setPixelSize(pixels);
        }
        Fit fit{font, Wrap(text, font, area.width()), SongLinePitch(font), SongLineBaseline(font),
                0};
        int textLines = 0;
        int blankLines = 0;
        for (const auto& paragraph : fit.paragraphs) {
            (paragraph->text().isEmpty() ? blankLines : textLines) += paragraph->lineCount();
        }
        // The last line's descenders may reach below its pitch.
        const int below = std::max(0, fit.baseline + QFontMetrics(font).descent() - fit.pitch);
        const int spare = area.height() - below - textLines * fit.pitch;
        const int thinnest = std::max(1, fit.pitch / 4);
        if (spare >= blankLines * thinnest || pixels <= kSmallestPixelSize) {
            fit.blankPitch =
                blankLines == 0 ? fit.pitch : std::clamp(spare / blankLines, thinnest, fit.pitch);
            return fit;
        }
    }
}

}  // namespace

InfoLabel::InfoLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a character whose glyph starts a pixel left of its place (性 in some faces).
    setContentsMargins(1, 0, 0, 0);
}

// Each line goes one pitch below the one before, a blank line one blank pitch.
// visit(font, layout, line, top) for each line, `top` where its pitch begins.
template <typename Visit>
void InfoLabel::Layout(Visit visit) const {
    const QRect area = contentsRect();
    const Fit fit = FitText(text(), font(), area);
    int top = area.top();
    for (const auto& paragraph : fit.paragraphs) {
        const bool blank = paragraph->text().isEmpty();
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            QTextLine line = paragraph->lineAt(i);
            line.setPosition(QPointF(area.left(), top + fit.baseline - line.ascent()));
            visit(fit.font, *paragraph, line, top);
            top += blank ? fit.blankPitch : fit.pitch;
        }
    }
}

std::vector<InfoLabel::Line> InfoLabel::Lines() const {
    std::vector<Line> lines;
    Layout([&](const QFont& font, const QTextLayout& layout, const QTextLine& line, int top) {
        Line out;
        out.text = layout.text().mid(line.textStart(), line.textLength());
        out.top = top;
        if (!out.text.trimmed().isEmpty()) {
            const QPoint origin(qRound(line.x()), qRound(line.y() + line.ascent()));
            out.ink = QFontMetrics(font).tightBoundingRect(out.text).translated(origin);
        }
        lines.push_back(out);
    });
    return lines;
}

QFont InfoLabel::DrawnFont() const {
    return FitText(text(), font(), contentsRect()).font;
}

void InfoLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    Layout([&](const QFont&, const QTextLayout&, const QTextLine& line, int) {
        line.draw(&painter, {});
    });
}

}  // namespace miyoutong
