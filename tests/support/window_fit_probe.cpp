// Builds the main window with the fonts this process finds (the test picks them through
// FONTCONFIG_FILE and the scale through QT_SCALE_FACTOR), fills the texts that change, and checks
// that every text lies inside its control. Prints the face in use, one line per fault, and ends
// with 0 when there is none.
//   window_fit_probe [SCREENSHOT.png]

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QPushButton>
#include <QStyle>
#include <cstdio>
#include <string>
#include <vector>

#include "app/widgets/group_box.h"
#include "app/widgets/info_label.h"
#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/song_font.h"
#include "photos/member_preview.h"
#include "search/option_lists.h"
#include "text/gbk.h"

namespace {

using namespace miyoutong;

std::vector<std::string> faults;

void Fault(Control control, const std::string& what) {
    faults.push_back(std::string(ControlName(control)) + ": " + what);
}

std::string Describe(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// One line of `text` in the widget's font, `reserved` pixels of it taken by something else (a
// check box's box), fits the widget's contents.
void CheckOneLine(Control control, QWidget* widget, const QString& text, int reserved) {
    const QFontMetrics metrics(widget->font());
    const QRect room = widget->contentsRect();
    const int width = metrics.horizontalAdvance(text) + reserved;
    if (width > room.width() || metrics.height() > room.height()) {
        Fault(control, "text \"" + text.toStdString() + "\" needs " + std::to_string(width) + "x" +
                           std::to_string(metrics.height()) + ", has " + Describe(room));
    }
}

// A label draws its one line left-aligned or centred, centred vertically: where its glyphs go.
void CheckLabel(Control control, QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const QString text = label->text();
    const int advance = metrics.horizontalAdvance(text);
    const int x = label->alignment() & Qt::AlignHCenter ? room.left() + (room.width() - advance) / 2
                                                        : room.left();
    const int baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
    const QRect ink = metrics.tightBoundingRect(text).translated(x, baseline);
    if (!text.isEmpty() && !label->rect().contains(ink)) {
        Fault(control, "text \"" + text.toStdString() + "\" drawn at " + Describe(ink) +
                           " outside " + Describe(label->rect()));
    }
}

void CheckInfoLabel(InfoLabel* label, QtControlSurface& controls, const std::string& memberId,
                    const std::string& nickname) {
    controls.SetCaption(Control::标签10, MemberInfoText(memberId, Gbk(nickname), Gbk("26岁"),
                                                        Gbk("广东 广州"), "4"));
    int fields = 0;
    QString last;
    for (const InfoLabel::Line& line : label->Lines()) {
        if (line.ink.isEmpty()) {
            continue;
        }
        last = line.text;
        if (line.text.contains(QChar(0xFF1A))) {  // the full-width colon ends a field name
            ++fields;
        }
        if (!label->rect().contains(line.ink)) {
            Fault(Control::标签10, "line \"" + line.text.toStdString() + "\" at " +
                                       Describe(line.ink) + " outside " + Describe(label->rect()));
        }
    }
    if (fields != 5 || !last.startsWith(QString::fromUtf8("诚信值："))) {
        Fault(Control::标签10, "with " + memberId + " " + nickname + ": " + std::to_string(fields) +
                                   " fields, last line \"" + last.toStdString() + "\"");
    }
}

// The caption's glyphs lie in its band, and the band ends above every control in the box and
// inside the frame's width.
void CheckGroupBox(Control control, GroupBox* box) {
    const QRect band = box->CaptionRect();
    const QRect ink = box->CaptionInkRect();
    if (!band.contains(ink) || band.right() >= box->width() - 2) {
        Fault(control, "caption ink " + Describe(ink) + " band " + Describe(band));
    }
    for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && ink.bottom() >= child->y()) {
            Fault(control, "caption ink " + Describe(ink) + " reaches " +
                               child->objectName().toStdString() + " at y " +
                               std::to_string(child->y()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    MainWindow window;
    QtControlSurface controls(window);
    FillStoredOptionLists(controls);
    controls.SetCaption(Control::标签11, Gbk("已搜索到：1100个美女"));
    window.show();
    QApplication::processEvents();

    const QFont font = window.Widget(Control::标签1)->font();
    std::printf("face \"%s\" at %d px, line spacing %d, pitch %d, scale %.2f\n",
                QFontInfo(font).family().toUtf8().constData(), QFontInfo(font).pixelSize(),
                QFontMetrics(font).lineSpacing(), SongLinePitch(font), window.devicePixelRatioF());

    for (Control control : AllControls()) {
        QWidget* widget = window.Widget(control);
        if (auto* info = qobject_cast<InfoLabel*>(widget)) {
            // Values as the service sends them: one of them wraps onto a second line (an ID of
            // eight digits, a long nickname), as in a face whose digits are wider than half a
            // character.
            CheckInfoLabel(info, controls, "21035317", "小雨");
            CheckInfoLabel(info, controls, "3818028", "测试帆岚89");
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            CheckLabel(control, label);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            const int box =
                check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
                check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
            CheckOneLine(control, check, check->text(), box);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int margins =
                2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            CheckOneLine(control, button, button->text(), margins);
        } else if (auto* group = qobject_cast<GroupBox*>(widget)) {
            CheckGroupBox(control, group);
        }
    }
    if (argc > 1) {
        controls.SetCaption(Control::标签10, MemberInfoText("3818028", Gbk("测试帆岚89"),
                                                            Gbk("26岁"), Gbk("广东 广州"), "4"));
        window.grab().save(QString::fromLocal8Bit(argv[1]));
    }
    for (const std::string& fault : faults) {
        std::printf("fault: %s\n", fault.c_str());
    }
    return faults.empty() ? 0 : 1;
}
