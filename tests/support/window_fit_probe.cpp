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
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/group_box.h"
#include "app/widgets/info_label.h"
#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/song_font.h"
#include "photos/member_preview.h"
#include "search/option_lists.h"
#include "support/info_label_fault.h"
#include "text/gbk.h"
#include "tools/demo-service/demo_population.h"
#include "tools/demo-service/demo_region_loader.h"
#include "tools/demo-service/demo_service.h"

namespace {

using namespace miyoutong;

std::vector<std::string> faults;

void Fault(Control control, const std::string& what) {
    faults.push_back(std::string(ControlName(control)) + ": " + what);
}

std::string Describe(const QRect& r) {
    return testing_support::DescribeRect(r);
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

// The first fault of the member info label showing `info`, if any.
std::optional<std::string> InfoFault(InfoLabel* label, const std::string& info) {
    label->setText(QString::fromStdString(GbkToUtf8(info)));
    return testing_support::InfoLabelFault(*label);
}

// The member info of every member the demo service makes up, and of one made of the widest value
// of each field among them (an eight-digit ID, a long nickname and a long region together), which
// it gives back.
std::string CheckInfoLabel(InfoLabel* label) {
    std::string error;
    const auto regions = demo::LoadDemoRegions(MIYOUTONG_REGION_DATABASE, &error);
    if (!regions) {
        Fault(Control::标签10, "no demo regions: " + error);
        return {};
    }
    const auto population = demo::DemoPopulation::Build(demo::DemoServiceOptions{}.seed, *regions);
    const QFontMetrics metrics(label->font());
    const auto widest = [&metrics](std::string& kept, const std::string& value) {
        if (metrics.horizontalAdvance(QString::fromStdString(value)) >
            metrics.horizontalAdvance(QString::fromStdString(kept))) {
            kept = value;
        }
    };
    std::array<std::string, 5> widestValues;
    int faulty = 0;
    for (const demo::DemoMember& member : population.Members()) {
        const std::array<std::string, 5> values = {member.id, member.nickname,
                                                   demo::AgeText(member), member.regionText,
                                                   demo::IntegrityText(member)};
        for (std::size_t i = 0; i < values.size(); ++i) {
            widest(widestValues[i], values[i]);
        }
        const auto fault = InfoFault(
            label,
            MemberInfoText(values[0], Gbk(values[1]), Gbk(values[2]), Gbk(values[3]), values[4]));
        if (fault && ++faulty <= 3) {
            Fault(Control::标签10,
                  member.id + " " + member.nickname + " " + member.regionText + ": " + *fault);
        }
    }
    if (faulty > 3) {
        Fault(Control::标签10, "and " + std::to_string(faulty - 3) + " more members");
    }
    const auto& w = widestValues;
    const std::string widestInfo = MemberInfoText(w[0], Gbk(w[1]), Gbk(w[2]), Gbk(w[3]), w[4]);
    if (const auto fault = InfoFault(label, widestInfo)) {
        Fault(Control::标签10, "widest values " + w[0] + " " + w[1] + " " + w[2] + " " + w[3] +
                                   " " + w[4] + ": " + *fault);
    }
    return widestInfo;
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

    std::string widestInfo;
    for (Control control : AllControls()) {
        QWidget* widget = window.Widget(control);
        if (auto* info = qobject_cast<InfoLabel*>(widget)) {
            widestInfo = CheckInfoLabel(info);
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
        controls.SetCaption(Control::标签10, widestInfo);
        window.grab().save(QString::fromLocal8Bit(argv[1]));
    }
    for (const std::string& fault : faults) {
        std::printf("fault: %s\n", fault.c_str());
    }
    return faults.empty() ? 0 : 1;
}
