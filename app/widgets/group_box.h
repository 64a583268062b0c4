#pragma once

// A group box drawn the classic way: an etched frame whose top edge runs through the middle of
// the caption, with the caption at its left end. Controls placed at the top of the box then sit
// below the frame line, where the layout puts them.

#include <QFont>
#include <QGroupBox>

namespace miyoutong {

class GroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit GroupBox(const QString& title, QWidget* parent = nullptr);

    // The band of the caption at the top edge (one SongLinePitch of the font tall), and where its
    // glyphs are drawn; both in the box's coordinates.
    QRect CaptionRect() const;
    QRect CaptionInkRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Measuring the caption shapes its text; a box is redrawn whenever a control in it changes,
    // so the measures are kept until the title or the font changes.
    struct CaptionMeasures {
        QString title;
        QFont font;
        QRect band;
        QRect ink;
        int baseline = 0;
    };
    const CaptionMeasures& Measures() const;

    mutable CaptionMeasures measures_;
    mutable bool measured_ = false;
};

}  // namespace miyoutong
