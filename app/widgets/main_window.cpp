/*
 * Builds the fixed-size main window from the kPlaces table. Each entry makes one widget of its
 * kind, parents it to the window or to a group box made earlier, names it, and stores it in
 * widgets_ under its Control value. The typed accessors look widgets up by Control and cast them,
 * and the constructor turns the widgets' own signals into the window signals that Program connects
 * to. The window is centred on the primary screen using an assumed outer frame size, and Escape
 * closes it through the same path as the close button.
 */
#include "app/widgets/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <optional>

#include "app/widgets/group_box.h"
#include "app/widgets/hyperlink_label.h"
#include "app/widgets/info_label.h"
#include "app/widgets/option_combo_box.h"
#include "app/widgets/picture_box.h"
#include "app/widgets/result_list.h"
#include "app/widgets/result_list_menu.h"
#include "app/widgets/song_font.h"
#include "app/widgets/widget_resources.h"
#include "controls/option_lock.h"

#ifndef MIYOUTONG_LINK_BLOG
#error "MIYOUTONG_LINK_BLOG must be defined by the build"
#endif

namespace miyoutong {

namespace {

// The outer size the window is centred with: the client area plus a classic frame and title bar.
constexpr int kOuterWidth = 675;
// Because these include the frame, centring subtracts half of them from the screen's centre rather
// than half the client size.
constexpr int kOuterHeight = 485;
// The window's texts are drawn in the classic 9-point (12 pixel) Song face the layout was made for;
// a larger desktop font would clip them.
constexpr int kWindowFontPixels = 12;

// Picks the widget class MakeWidget creates for a table entry.
enum class Kind { GroupBox, Label, WrappedLabel, ComboBox, CheckBox, Button, List, Picture, Link };

struct ControlPlace {
    Control control;
    Kind kind;
    // A container must come earlier in kPlaces, since its widget is looked up when the child is
    // made.
    std::optional<Control> container;  // none: the window's client area
    // Relative to the container's top left.
    QRect geometry;
    const char* text;     // UTF-8
    const char* address;  // hyperlinks only
};

using C = Control;

// The window description, in creation order (which is also the Tab order).
const ControlPlace kPlaces[] = {
    {C::分组框2, Kind::GroupBox, {}, {8, 6, 224, 152}, "会员信息_双击相片查看更多", nullptr},
    {C::图片框1, Kind::Picture, C::分组框2, {9, 17, 100, 125}, "", nullptr},
    {C::标签10,
     Kind::WrappedLabel,
     C::分组框2,
     {113, 17, 100, 129},
     "会员ID：\r\n\r\n昵  称：\r\n\r\n年  龄：\r\n\r\n地  区：\r\n\r\n诚信值：",
     nullptr},
    {C::分组框1, Kind::GroupBox, {}, {8, 160, 224, 288}, "搜索选项", nullptr},
    {C::标签1, Kind::Label, C::分组框1, {16, 16, 40, 20}, "性别：", nullptr},
    {C::组合框_性别, Kind::ComboBox, C::分组框1, {58, 16, 64, 20}, "", nullptr},
    {C::标签2, Kind::Label, C::分组框1, {16, 49, 32, 20}, "年龄：", nullptr},
    {C::组合框_起始年龄, Kind::ComboBox, C::分组框1, {58, 49, 64, 20}, "", nullptr},
    {C::标签3, Kind::Label, C::分组框1, {128, 49, 8, 20}, "~", nullptr},
    {C::组合框_结束年龄, Kind::ComboBox, C::分组框1, {144, 49, 64, 20}, "", nullptr},
    {C::标签4, Kind::Label, C::分组框1, {16, 82, 40, 20}, "地区：", nullptr},
    {C::组合框_起始地区, Kind::ComboBox, C::分组框1, {58, 82, 64, 20}, "", nullptr},
    {C::组合框_结束地区, Kind::ComboBox, C::分组框1, {144, 82, 64, 20}, "", nullptr},
    {C::标签5, Kind::Label, C::分组框1, {16, 115, 32, 20}, "婚姻：", nullptr},
    {C::组合框_婚姻状况, Kind::ComboBox, C::分组框1, {58, 115, 64, 20}, "", nullptr},
    {C::标签6, Kind::Label, C::分组框1, {16, 148, 48, 20}, "月收入：", nullptr},
    {C::组合框_月收入, Kind::ComboBox, C::分组框1, {72, 148, 100, 20}, "", nullptr},
    {C::标签7, Kind::Label, C::分组框1, {16, 181, 64, 20}, "教育程度：", nullptr},
    {C::组合框_教育程度, Kind::ComboBox, C::分组框1, {88, 181, 64, 20}, "", nullptr},
    {C::选择框1, Kind::CheckBox, C::分组框1, {160, 181, 48, 20}, "以上", nullptr},
    {C::标签8, Kind::Label, C::分组框1, {16, 216, 32, 20}, "身高：", nullptr},
    {C::组合框_起始身高, Kind::ComboBox, C::分组框1, {58, 216, 64, 20}, "", nullptr},
    {C::标签9, Kind::Label, C::分组框1, {128, 216, 8, 20}, "~", nullptr},
    {C::组合框_结束身高, Kind::ComboBox, C::分组框1, {144, 216, 64, 20}, "", nullptr},
    {C::选择框2, Kind::CheckBox, C::分组框1, {16, 254, 96, 20}, "是否下载相片", nullptr},
    {C::按钮1, Kind::Button, C::分组框1, {120, 248, 80, 32}, "搜索", nullptr},
    {C::分组框3, Kind::GroupBox, {}, {240, 6, 424, 442}, "搜索结果", nullptr},
    {C::超级列表框1, Kind::List, C::分组框3, {7, 15, 409, 379}, "", nullptr},
    {C::超级链接框1, Kind::Link, C::分组框3, {8, 402, 80, 24}, "木鱼BLOG", MIYOUTONG_LINK_BLOG},
    {C::超级链接框2, Kind::Link, C::分组框3, {100, 402, 80, 24}, "QZX官网", MIYOUTONG_LINK_HOME},
    {C::超级链接框3, Kind::Link, C::分组框3, {192, 402, 80, 24}, "QZX论坛", MIYOUTONG_LINK_FORUM},
    {C::标签11, Kind::Label, C::分组框3, {280, 397, 136, 38}, "", nullptr},
};

// Creates the widget for one entry with its text converted from UTF-8; the caller sets the name
// and geometry.
QWidget* MakeWidget(const ControlPlace& place, QWidget* parent) {
    const QString text = QString::fromUtf8(place.text);
    switch (place.kind) {
        case Kind::GroupBox: {
            return new GroupBox(text, parent);
        }
        case Kind::Label: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Room for a character whose glyph starts a pixel left of its place (性 in some
            // faces), which the label's edge would cut.
            label->setContentsMargins(1, 0, 0, 0);
            label->setFocusPolicy(Qt::NoFocus);
            return label;
        }
        case Kind::WrappedLabel: {
            auto* label = new InfoLabel(text, parent);
            label->setFocusPolicy(Qt::NoFocus);
            return label;
        }
        case Kind::ComboBox:
            return new OptionComboBox(parent);
        case Kind::CheckBox: {
            auto* box = new QCheckBox(text, parent);
            // Check boxes and the button take focus from both Tab and clicks, unlike the labels
            // and group boxes.
            box->setFocusPolicy(Qt::StrongFocus);
            return box;
        }
        case Kind::Button: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            return button;
        }
        case Kind::List:
            return new ResultList(parent);
        case Kind::Picture:
            return new PictureBox(parent);
        case Kind::Link:
            return new HyperlinkLabel(text, QUrl(QString::fromUtf8(place.address)), parent);
    }
    // Reached only for a value outside Kind's enumerators.
    return nullptr;
}

}  // namespace

// CustomizeWindowHint drops the default title bar buttons, so only the title, system menu and
// close button are added back, and the size cannot be changed.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    EnsureWidgetResources();
    setObjectName(QStringLiteral("窗口"));
    setWindowTitle(QString::fromUtf8("觅友通 - BY：木鱼 - Ver：1.0.0"));
    setWindowIcon(QIcon(QStringLiteral(":/miyoutong/icon.png")));
    // Set before the controls exist, so every child inherits the 12-pixel Song font unless it sets
    // its own.
    setFont(SongFont(kWindowFontPixels));
    setFixedSize(kClientWidth, kClientHeight);

    BuildControls();
    // Made after the controls because it needs the result list. It gets a lambda rather than a
    // value, so the lock state is read when the menu asks, not fixed now.
    resultsMenu_ = new ResultListMenu(*Results(), [this] { return OptionsLocked(); });

    connect(qobject_cast<QPushButton*>(Widget(Control::按钮1)), &QPushButton::clicked, this,
            &MainWindow::searchClicked);
    // activated comes only from the user's choice, so filling or setting the list from code does
    // not signal a pick.
    connect(ComboBox(Control::组合框_起始地区), &QComboBox::activated, this,
            &MainWindow::startRegionPicked);
    connect(Results(), &ResultList::focusedRowChanged, this, &MainWindow::focusedRowChanged);
    // Any reset of the result model counts as the list being cleared.
    connect(&Results()->Rows(), &QAbstractItemModel::modelReset, this, &MainWindow::resultsCleared);
    connect(Picture(), &PictureBox::doubleClicked, this, &MainWindow::pictureDoubleClicked);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // close() goes through closeEvent, so Escape emits closing just like the close button.
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    CentreOnScreen();
}

MainWindow::~MainWindow() = default;

// widgets_ is filled as the loop goes, which is what lets a later entry find its container.
void MainWindow::BuildControls() {
    for (const ControlPlace& place : kPlaces) {
        QWidget* parent = place.container ? Widget(*place.container) : this;
        QWidget* widget = MakeWidget(place, parent);
        // The object name is the control's name, taken from a sized view so no terminator is
        // needed.
        widget->setObjectName(
            QString::fromUtf8(ControlName(place.control).data(),
                              static_cast<qsizetype>(ControlName(place.control).size())));
        widget->setGeometry(place.geometry);
        widgets_[static_cast<int>(place.control)] = widget;
    }
}

void MainWindow::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        // Without a primary screen the window keeps its default position.
        return;
    }
    const QRect available = screen->availableGeometry();
    // Example: an available area from (0,0) to (1919,1039) has centre (959,519), so the window's
    // top left goes to (959−337, 519−242) = (622,277).
    move(available.center() - QPoint(kOuterWidth / 2, kOuterHeight / 2));
}

QWidget* MainWindow::Widget(Control control) const {
    // Every Control looked up must have been given an entry in kPlaces.
    return widgets_[static_cast<int>(control)];
}

QComboBox* MainWindow::ComboBox(Control control) const {
    // qobject_cast yields null when the control is not a combo box; CheckBox, Label and Hyperlink
    // do the same for their classes.
    return qobject_cast<QComboBox*>(Widget(control));
}

QCheckBox* MainWindow::CheckBox(Control control) const {
    return qobject_cast<QCheckBox*>(Widget(control));
}

QLabel* MainWindow::Label(Control control) const {
    return qobject_cast<QLabel*>(Widget(control));
}

ResultList* MainWindow::Results() const {
    // A plain static_cast that relies on kPlaces making 超级列表框1 a List; Picture relies in the same
    // way on 图片框1 being a Picture.
    return static_cast<ResultList*>(Widget(Control::超级列表框1));
}

PictureBox* MainWindow::Picture() const {
    return static_cast<PictureBox*>(Widget(Control::图片框1));
}

HyperlinkLabel* MainWindow::Hyperlink(Control control) const {
    return qobject_cast<HyperlinkLabel*>(Widget(control));
}

void MainWindow::SetHyperlinkOpener(std::function<void(const QUrl&)> opener) {
    for (Control link : {Control::超级链接框1, Control::超级链接框2, Control::超级链接框3}) {
        // The same opener is given to all three links.
        Hyperlink(link)->SetOpener(opener);
    }
}

// The lock disables the Search button with the options, and nothing else disables it: its own
// state (not its container's) says whether the lock holds.
static_assert(std::ranges::find(kOptionLockControls, Control::按钮1) != kOptionLockControls.end());

bool MainWindow::OptionsLocked() const {
    // Read through the lambda given to the results menu.
    return Widget(Control::按钮1)->testAttribute(Qt::WA_ForceDisabled);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // QWidget's handler accepts the event; the signal follows only a close that is still accepted,
    // never a refused one.
    if (event->isAccepted()) {
        emit closing();
    }
}

}  // namespace miyoutong
