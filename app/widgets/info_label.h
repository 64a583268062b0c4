#pragma once

// The member info label 标签10: its text wrapped into lines from the top edge, one line per
// SongLinePitch of its font. A CJK face with a taller line of its own keeps the pitch the box was
// drawn for, so the five fields with their blank lines between them fit the box.
//
// Long values (an ID that wraps after its field name in a face with wide digits, a long nickname
// or region) can need more lines than the box holds. The blank lines between the fields then
// grow thinner, down to a quarter of a line; where even that is not enough, the font steps down a
// pixel at a time. Every field stays in view.

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>
#include <vector>

namespace miyoutong {

class InfoLabel : public QLabel {
    Q_OBJECT

public:
    explicit InfoLabel(const QString& text, QWidget* parent = nullptr);

    struct Line {
        QString text;
        int top = 0;  // where its pitch begins, in the label's coordinates
        QRect ink;    // where its glyphs are drawn; empty when blank
    };
    // The text as laid out now: the lines in order, blank ones included.
    std::vector<Line> Lines() const;

    // The font the text is drawn in now: the label's own, or smaller where the text needs it.
    QFont DrawnFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename Visit>
    void Layout(Visit visit) const;
};

}  // namespace miyoutong
