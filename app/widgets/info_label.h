#pragma once

// The member info label 标签10: its text wrapped into lines from the top edge, one line per
// SongLinePitch of its font. A CJK face with a taller line of its own keeps the pitch the box was
// drawn for, so the five fields with their blank lines between them fit the box.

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
        QRect ink;  // where its glyphs are drawn, in the label's coordinates; empty when blank
    };
    // The text as laid out now: the lines in order, blank ones included.
    std::vector<Line> Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename Visit>
    void Layout(Visit visit) const;
};

}  // namespace miyoutong
