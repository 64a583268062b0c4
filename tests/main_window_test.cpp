/*
 * Tests the main window against a table of its controls (name, kind, parent, geometry, text, focus
 * policy), then its frame, the result list, the drop-down lists, the option lock, the member info
 * label, keys, signals, hyperlinks and the group box caption. Before each test the fixture creates
 * a window and fills the stored option lists through a QtControlSurface, as the program does. The
 * tests drive the window with QTest mouse and key events and watch its signals through QSignalSpy
 * or connected lambdas. Anything that sends keys or clicks must first show the window and, where
 * focus matters, wait until it is active.
 */
#include "app/widgets/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include "app/widgets/group_box.h"
#include "app/widgets/hyperlink_label.h"
#include "app/widgets/info_label.h"
#include "app/widgets/picture_box.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "app/widgets/song_font.h"
#include "controls/option_lock.h"
#include "search/option_lists.h"
#include "support/info_label_fault.h"
#include "support/qt_application.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::TestApplication;

// Object names and texts in this file are Chinese string literals, so every comparison with a
// QString goes through this UTF-8 conversion.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A null object gives an empty name, so a control with no parent fails the parent comparison with
// a message instead of crashing.
std::string Name(const QObject* object) {
    return object ? object->objectName().toStdString() : "";
}

class MainWindowTest : public ::testing::Test {
protected:
    // The application object must exist before any widget is made. The control surface is local,
    // so tests that need one later build their own over the same window.
    void SetUp() override {
        TestApplication();
        window_ = std::make_unique<MainWindow>();
        // As the program does on creating the window.
        QtControlSurface controls(*window_);
        FillStoredOptionLists(controls);
    }

    // Searches all descendants by object name. It returns null both when no object has that name
    // and when the one found is not a T.
    template <typename T = QWidget>
    T* Find(const char* name) {
        return window_->findChild<T*>(Q(name));
    }

    std::unique_ptr<MainWindow> window_;
};

// ---- the window description ----

enum class Kind { GroupBox, Label, ComboBox, CheckBox, Button, List, Picture, Link };

// One expected control. The parent is given by object name, the geometry is relative to that
// parent, and the text is a label's text, a button's text or a group box's title, empty for kinds
// that show none.
struct Row {
    const char* name;
    Kind kind;
    const char* parent;
    QRect geometry;
    const char* text;
};

// Each row is one control the window must have. The count is checked against kControlCount, and
// the option lock test and EnabledChanges walk this same table to visit every control.
const Row kDescription[] = {
    {"分组框2", Kind::GroupBox, "窗口", {8, 6, 224, 152}, "会员信息_双击相片查看更多"},
    {"图片框1", Kind::Picture, "分组框2", {9, 17, 100, 125}, ""},
    {"标签10",
     Kind::Label,
     "分组框2",
     {113, 17, 100, 129},
     "会员ID：\r\n\r\n昵  称：\r\n\r\n年  龄：\r\n\r\n地  区：\r\n\r\n诚信值："},
    {"分组框1", Kind::GroupBox, "窗口", {8, 160, 224, 288}, "搜索选项"},
    {"标签1", Kind::Label, "分组框1", {16, 16, 40, 20}, "性别："},
    {"组合框_性别", Kind::ComboBox, "分组框1", {58, 16, 64, 20}, ""},
    {"标签2", Kind::Label, "分组框1", {16, 49, 32, 20}, "年龄："},
    {"组合框_起始年龄", Kind::ComboBox, "分组框1", {58, 49, 64, 20}, ""},
    {"标签3", Kind::Label, "分组框1", {128, 49, 8, 20}, "~"},
    {"组合框_结束年龄", Kind::ComboBox, "分组框1", {144, 49, 64, 20}, ""},
    {"标签4", Kind::Label, "分组框1", {16, 82, 40, 20}, "地区："},
    {"组合框_起始地区", Kind::ComboBox, "分组框1", {58, 82, 64, 20}, ""},
    {"组合框_结束地区", Kind::ComboBox, "分组框1", {144, 82, 64, 20}, ""},
    {"标签5", Kind::Label, "分组框1", {16, 115, 32, 20}, "婚姻："},
    {"组合框_婚姻状况", Kind::ComboBox, "分组框1", {58, 115, 64, 20}, ""},
    {"标签6", Kind::Label, "分组框1", {16, 148, 48, 20}, "月收入："},
    {"组合框_月收入", Kind::ComboBox, "分组框1", {72, 148, 100, 20}, ""},
    {"标签7", Kind::Label, "分组框1", {16, 181, 64, 20}, "教育程度："},
    {"组合框_教育程度", Kind::ComboBox, "分组框1", {88, 181, 64, 20}, ""},
    {"选择框1", Kind::CheckBox, "分组框1", {160, 181, 48, 20}, "以上"},
    {"标签8", Kind::Label, "分组框1", {16, 216, 32, 20}, "身高："},
    {"组合框_起始身高", Kind::ComboBox, "分组框1", {58, 216, 64, 20}, ""},
    {"标签9", Kind::Label, "分组框1", {128, 216, 8, 20}, "~"},
    {"组合框_结束身高", Kind::ComboBox, "分组框1", {144, 216, 64, 20}, ""},
    {"选择框2", Kind::CheckBox, "分组框1", {16, 254, 96, 20}, "是否下载相片"},
    {"按钮1", Kind::Button, "分组框1", {120, 248, 80, 32}, "搜索"},
    {"分组框3", Kind::GroupBox, "窗口", {240, 6, 424, 442}, "搜索结果"},
    {"超级列表框1", Kind::List, "分组框3", {7, 15, 409, 379}, ""},
    {"超级链接框1", Kind::Link, "分组框3", {8, 402, 80, 24}, "木鱼BLOG"},
    {"超级链接框2", Kind::Link, "分组框3", {100, 402, 80, 24}, "QZX官网"},
    {"超级链接框3", Kind::Link, "分组框3", {192, 402, 80, 24}, "QZX论坛"},
    {"标签11", Kind::Label, "分组框3", {280, 397, 136, 38}, ""},
};

// A plain label is a QLabel that is not a HyperlinkLabel, so a hyperlink sitting where a label is
// described fails the kind check.
bool IsKind(QWidget* w, Kind kind) {
    switch (kind) {
        case Kind::GroupBox:
            return qobject_cast<QGroupBox*>(w) != nullptr;
        case Kind::Label:
            return qobject_cast<QLabel*>(w) != nullptr &&
                   qobject_cast<HyperlinkLabel*>(w) == nullptr;
        case Kind::ComboBox:
            return qobject_cast<QComboBox*>(w) != nullptr;
        case Kind::CheckBox:
            return qobject_cast<QCheckBox*>(w) != nullptr;
        case Kind::Button:
            return qobject_cast<QPushButton*>(w) != nullptr;
        case Kind::List:
            return qobject_cast<QTableView*>(w) != nullptr;
        case Kind::Picture:
            return qobject_cast<PictureBox*>(w) != nullptr;
        case Kind::Link:
            return qobject_cast<HyperlinkLabel*>(w) != nullptr;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// QAbstractButton covers both the push button and the check boxes. Drop-down lists, the result
// list and the picture give an empty string, which matches the empty text in their rows.
QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    return {};
}

// Drop-down lists, check boxes, the button and the list take the focus; nothing else does.
Qt::FocusPolicy ExpectedFocus(Kind kind) {
    switch (kind) {
        case Kind::ComboBox:
        case Kind::CheckBox:
        case Kind::Button:
        case Kind::List:
            return Qt::StrongFocus;
        default:
            return Qt::NoFocus;
    }
}

// The window is shown so that isVisible reports true for each control. ASSERT_NE ends the test at
// the first name that cannot be found.
TEST_F(MainWindowTest, EveryControlAsDescribed) {
    EXPECT_EQ(window_->objectName(), Q("窗口"));
    window_->show();
    int controls = 0;
    for (const Row& row : kDescription) {
        SCOPED_TRACE(row.name);
        QWidget* w = Find(row.name);
        ASSERT_NE(w, nullptr);
        ++controls;
        // On a kind mismatch the message names the class actually found.
        EXPECT_TRUE(IsKind(w, row.kind)) << w->metaObject()->className();
        EXPECT_EQ(Name(w->parentWidget()), row.parent);
        EXPECT_EQ(w->geometry(), row.geometry);
        EXPECT_EQ(TextOf(w), Q(row.text));
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusPolicy(), ExpectedFocus(row.kind));
    }
    // With every row found, this checks that the table and the program agree on the number of
    // controls, so a control with no row fails here.
    EXPECT_EQ(controls, kControlCount);
    // Each control's widget is the one the window hands out for it.
    for (Control control : AllControls()) {
        // Second direction of the mapping: for each control the program knows, Widget must return
        // the widget carrying that control's name.
        EXPECT_EQ(Name(window_->Widget(control)), std::string(ControlName(control)));
    }
}

TEST_F(MainWindowTest, WindowFrameTitleAndPlace) {
    EXPECT_EQ(window_->windowTitle(), Q("觅友通 - BY：木鱼 - Ver：1.0.0"));
    // Equal minimum and maximum sizes fix the window at 669 x 457, so it cannot be resized.
    EXPECT_EQ(window_->minimumSize(), QSize(669, 457));
    EXPECT_EQ(window_->maximumSize(), QSize(669, 457));
    const Qt::WindowFlags flags = window_->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Checked before this test calls show, so it holds for a freshly created window.
    EXPECT_FALSE(window_->isVisible());  // shown by its owner, after the created work

    const QList<QSize> iconSizes = window_->windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));

    // Centred as a 675 x 485 window would be.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // pos() is the frame's top-left, so the outer centre is pos plus half the 675 x 485 outer
    // size: 337 and 242 after integer division. The 2-pixel Manhattan tolerance absorbs that
    // rounding and any odd pixel from centring.
    const QPoint outerCentre = window_->pos() + QPoint(675 / 2, 485 / 2);
    EXPECT_LE((outerCentre - screen.center()).manhattanLength(), 2);
}

TEST_F(MainWindowTest, ResultListColumnsAndBehaviour) {
    auto* list = Find<ResultList>("超级列表框1");
    ASSERT_NE(list, nullptr);
    const std::pair<const char*, int> columns[] = {
        {"序号", 50},   {"会员ID", 80},   {"昵称", 80},       {"年龄", 50},     {"地区", 80},
        {"诚信值", 60}, {"相片地址", 80}, {"是否已下载", 80}, {"保存地址", 50},
    };
    // Nine columns, each with the header text and pixel width listed in columns.
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->columnCount(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), Q(columns[c].first));
        EXPECT_EQ(list->columnWidth(c), columns[c].second) << c;
        // Only the horizontal part of the header alignment is compared; the vertical part is left
        // to the style.
        EXPECT_EQ(
            model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
    }
    EXPECT_EQ(model->rowCount(), 0);
    // isVisibleTo tells whether each header would show once the list does, so the window need not
    // be shown here.
    EXPECT_TRUE(list->horizontalHeader()->isVisibleTo(list));
    EXPECT_FALSE(list->verticalHeader()->isVisibleTo(list));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->frameShape(), QFrame::Box);

    // Row index -1 appends. Column 3 of that row is then checked for plain, non-editable,
    // non-checkable, left-aligned cells without icons.
    list->Rows().InsertRow(-1, "0");
    const QModelIndex cell = model->index(0, 3);
    EXPECT_FALSE(model->flags(cell).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model->flags(cell).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model->data(cell, Qt::DecorationRole).isValid());
    EXPECT_EQ(
        model->data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
        Qt::AlignLeft);

    // A header click neither sorts nor selects.
    window_->show();
    // A second row gives a sort something to reorder. The click lands 10 pixels into column 0 and
    // 5 pixels down the header.
    list->Rows().InsertRow(-1, "1");
    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list->columnViewportPosition(0) + 10, 5));
    // Row 0 still holding "0" and no selected row show the header click neither reordered nor
    // selected anything.
    EXPECT_EQ(list->Rows().Text(0, 0), Q("0"));
    EXPECT_EQ(list->SelectedRow(), -1);

    // "宋体" at 14 pixels, normal weight.
    EXPECT_EQ(list->font().families().value(0), Q("宋体"));
    EXPECT_EQ(list->font().pixelSize(), 14);
    EXPECT_EQ(list->font().weight(), QFont::Normal);

    // The selection is drawn only while the list has the focus.
    const QPalette p = list->palette();
    // In the inactive group the highlight colours equal the normal background and text, so a
    // selected row is drawn like any other once the list loses focus.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
              p.color(QPalette::Inactive, QPalette::Base));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText),
              p.color(QPalette::Inactive, QPalette::Text));
    EXPECT_NE(p.color(QPalette::Active, QPalette::Highlight),
              p.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

// The fixture has already filled the stored lists. Each must hold exactly its items, with matching
// text and integer value, and start on its first item, "请选择".
TEST_F(MainWindowTest, StoredListsFilledOtherListsEmpty) {
    for (const StoredOptionList& stored : StoredOptionLists()) {
        QComboBox* combo = window_->ComboBox(stored.list);
        SCOPED_TRACE(std::string(ControlName(stored.list)));
        ASSERT_EQ(combo->count(), static_cast<int>(stored.items.size()));
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_EQ(combo->itemText(i).toStdString(), std::string(stored.items[i].text));
            EXPECT_EQ(combo->itemData(i).toInt(), stored.items[i].value);
        }
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->currentText(), Q("请选择"));
    }
    // Lists not among the stored ones are left empty, and an empty combo box reports index -1.
    for (const char* name : {"组合框_起始年龄", "组合框_结束年龄", "组合框_起始地区",
                             "组合框_结束地区", "组合框_起始身高", "组合框_结束身高"}) {
        auto* combo = Find<QComboBox>(name);
        EXPECT_EQ(combo->count(), 0) << name;
        EXPECT_EQ(combo->currentIndex(), -1) << name;
    }
    EXPECT_FALSE(Find<QCheckBox>("选择框1")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("选择框2")->isChecked());
    EXPECT_FALSE(window_->Picture()->HasPicture());
}

// The age lists get enough items here that the opened list cannot show them all, which is what
// makes its height bound by the 160-pixel limit.
TEST_F(MainWindowTest, DropDownListsArePlainListsOf160PixelsInAll) {
    QtControlSurface controls(*window_);
    FillAgeLists(controls);  // 83 items: more than the opened list can show
    window_->show();
    for (Control control : kComboBoxes) {
        QComboBox* combo = window_->ComboBox(control);
        SCOPED_TRACE(std::string(ControlName(control)));
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
        // Items one pixel taller than the style's own.
        QStyleOptionViewItem option;
        option.initFrom(combo->view());
        const QModelIndex item = combo->model()->index(0, 0);
        // Lists still empty have no item 0, so only filled ones have their item height compared.
        if (item.isValid()) {
            QStyledItemDelegate plain;
            EXPECT_EQ(combo->itemDelegate()->sizeHint(option, item).height(),
                      plain.sizeHint(option, item).height() + 1);
        }
    }
    QComboBox* ages = window_->ComboBox(Control::组合框_起始年龄);
    ages->showPopup();
    QWidget* popup = ages->view()->window();
    // The opened list lives in its own top-level window, so its height and position are separate
    // from the main window's.
    ASSERT_NE(popup, window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The opened list plus the closed box together take 160 pixels.
    EXPECT_EQ(popup->height() + ages->height(), 160);
    // The opened list starts no higher than one pixel above the box's bottom edge, so it opens
    // downwards.
    EXPECT_GE(popup->y(), ages->mapToGlobal(QPoint(0, 0)).y() + ages->height() - 1);  // drops below
    ages->hidePopup();
}

// ---- the option lock ----

// Records the object names of the window's controls in the order their enabled state changes.
class EnabledChanges : public QObject {
public:
    // Watches only the controls in kDescription that exist; names with no widget are skipped.
    explicit EnabledChanges(QWidget& window) {
        for (const Row& row : kDescription) {
            if (QWidget* control = window.findChild<QWidget*>(Q(row.name))) {
                control->installEventFilter(this);
            }
        }
    }
    // Returning false lets every event reach the control; the filter only records the name of each
    // control whose enabled state changed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            names.push_back(Name(watched));
        }
        return false;
    }
    std::vector<std::string> names;
};

// The option controls are written out here, not taken from the program's own list, so that a
// control dropped from that list (or added to it) shows.
TEST_F(MainWindowTest, OptionLockTakesExactlyTheOptionControlsInTheirOrder) {
    // Expected order of the enabled-state changes, the same for locking and for unlocking.
    const std::vector<std::string> optionControls = {
        "组合框_性别",     "组合框_月收入",   "组合框_结束身高", "组合框_起始身高",
        "组合框_教育程度", "组合框_婚姻状况", "组合框_结束地区", "组合框_起始地区",
        "组合框_结束年龄", "组合框_起始年龄", "选择框1",         "选择框2",
        "按钮1",
    };
    QtControlSurface controls(*window_);
    window_->show();
    // A fresh recorder for each pass, so the second pass holds only the changes made by unlocking.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        EnabledChanges changes(*window_);
        SetOptionsLocked(controls, locked);
        std::string changed;
        for (const std::string& name : changes.names) {
            changed += name + " ";
        }
        // Whole-vector equality: a missing control, an extra one, one changed twice or a different
        // order all fail.
        EXPECT_TRUE(changes.names == optionControls) << "changed in this order: " << changed;
        for (const Row& row : kDescription) {
            // After locking only the option controls are disabled; after unlocking every control
            // is enabled.
            const bool option = std::find(optionControls.begin(), optionControls.end(), row.name) !=
                                optionControls.end();
            EXPECT_EQ(Find(row.name)->isEnabled(), !(locked && option)) << row.name;
        }
    }
}

// ---- the member info ----

// Five fields in view whatever the values: blank lines of a full line between them while there
// is room, thinner ones where the values wrap onto more lines, and a smaller font only where even
// that is not enough.
TEST_F(MainWindowTest, MemberInfoShowsItsFiveFieldsWhateverTheValues) {
    auto* label = Find<InfoLabel>("标签10");
    ASSERT_NE(label, nullptr);
    // One line step of the label's font. A full blank line between two fields puts their tops two
    // steps apart.
    const int pitch = SongLinePitch(label->font());
    const int pixels = QFontInfo(label->font()).pixelSize();
    // Each case gives three values and states whether full blank lines are expected and whether
    // the font must shrink.
    struct Case {
        const char* id;
        const char* nickname;
        const char* region;
        bool fullBlankLines;
        bool smallerFont;
    };
    const Case cases[] = {
        {"3818028", "小雨", "广东 广州", true, false},
        // The demo service's widest values: the ID wraps in a face with wide digits.
        {"22540956", "Demo山云测试", "贵州 黔西南布依族苗族自治州", false, false},
        {"22540956", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六",
         "贵州 黔西南布依族苗族自治州", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.nickname + " " + c.region);
        // Five fields separated by blank lines, as in the label's initial text, with three values
        // filled in from the case.
        label->setText(Q("会员ID：%1\r\n\r\n昵  称：%2\r\n\r\n年  龄：37岁\r\n\r\n地  "
                         "区：%3\r\n\r\n诚信值：100")
                           .arg(Q(c.id), Q(c.nickname), Q(c.region)));
        // InfoLabelFault returns a description of what is wrong with the drawn layout, or nothing;
        // the description is printed on failure.
        const auto fault = testing_support::InfoLabelFault(*label);
        EXPECT_FALSE(fault.has_value()) << fault.value_or("");
        std::vector<int> fieldTops;
        // Lines holding the full-width colon that ends each field name mark the start of a field.
        // A value wrapped onto further lines adds lines without that colon, so exactly five tops
        // are collected.
        for (const InfoLabel::Line& line : label->Lines()) {
            if (line.text.contains(QChar(0xFF1A))) {
                fieldTops.push_back(line.top);
            }
        }
        ASSERT_EQ(fieldTops.size(), 5u);
        // Only the gap between the first two fields is measured to tell full blank lines from
        // thinner ones.
        EXPECT_EQ(fieldTops[1] - fieldTops[0] == 2 * pitch, c.fullBlankLines);
        // The font actually drawn is smaller than the label's own only when all five fields would
        // not fit otherwise.
        EXPECT_EQ(QFontInfo(label->DrawnFont()).pixelSize() < pixels, c.smallerFont);
    }
}

// A skin may give the font in points; the pitch is then that of the pixel size the font resolves
// to, not the face's own line (17 pixels for Noto CJK at 12).
TEST_F(MainWindowTest, MemberInfoInAFontGivenInPoints) {
    auto* label = Find<InfoLabel>("标签10");
    ASSERT_NE(label, nullptr);
    // A point size from a style sheet takes effect on polishing, so ensurePolished is needed
    // before reading the font.
    label->setStyleSheet(QStringLiteral("font-size: 9pt"));
    label->ensurePolished();
    const QFont points = label->font();
    // pixelSize is -1 for a font sized in points, which confirms the style sheet took effect.
    ASSERT_EQ(points.pixelSize(), -1);
    QFont pixels = points;
    // Same font, sized in the pixels the point size resolves to. The pitch of the point font must
    // equal that pixel size, and both fonts must give the same baseline.
    pixels.setPixelSize(QFontInfo(points).pixelSize());
    EXPECT_EQ(SongLinePitch(points), QFontInfo(points).pixelSize());
    EXPECT_EQ(SongLineBaseline(points), SongLineBaseline(pixels));

    label->setText(
        Q("会员ID：3818028\r\n\r\n昵  称：小雨\r\n\r\n年  龄：26岁\r\n\r\n地  区：广东 "
          "广州\r\n\r\n诚信值：4"));
    const auto fault = testing_support::InfoLabelFault(*label);
    EXPECT_FALSE(fault.has_value()) << fault.value_or("");
    const std::vector<InfoLabel::Line> lines = label->Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].top - lines[0].top, 2 * QFontInfo(points).pixelSize());
    // These short values fit, so the drawn font keeps the resolved size.
    EXPECT_EQ(QFontInfo(label->DrawnFont()).pixelSize(), QFontInfo(points).pixelSize());
}

// ---- keyboard ----

TEST_F(MainWindowTest, EscapeClosesTheWindowFromAnyControl) {
    // Escape hides the window, so each pass shows it again and waits for activation before
    // focusing a control. A new spy per pass expects exactly one closing signal per key press.
    for (const char* focus : {"按钮1", "超级列表框1", "组合框_性别"}) {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QSignalSpy closing(window_.get(), &MainWindow::closing);
        QWidget* w = Find(focus);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(window_->isVisible()) << focus;
        EXPECT_EQ(closing.count(), 1) << focus;
    }
}

// A default or auto-default button would be clicked by Return or Enter. The focus staying put on
// each control shows no key moved it.
TEST_F(MainWindowTest, EnterAndF1DoNothing) {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QSignalSpy search(window_.get(), &MainWindow::searchClicked);
    auto* button = Find<QPushButton>("按钮1");
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    for (const char* focus : {"按钮1", "组合框_性别", "选择框2"}) {
        QWidget* w = Find(focus);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
        QTest::keyClick(w, Qt::Key_F1);
        EXPECT_TRUE(w->hasFocus()) << focus;
    }
    EXPECT_EQ(search.count(), 0);
    EXPECT_TRUE(window_->isVisible());
}

// ---- event bindings ----

TEST_F(MainWindowTest, SearchClickedOnlyWhenTheButtonIsPressed) {
    // A disabled button ignores the click, so the count stays at one.
    window_->show();
    QSignalSpy search(window_.get(), &MainWindow::searchClicked);
    auto* button = Find<QPushButton>("按钮1");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(search.count(), 1);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(search.count(), 1);
}

TEST_F(MainWindowTest, StartRegionPickedOnlyByTheUser) {
    QtControlSurface controls(*window_);
    for (const char* region : {"不限", "北京", "上海"}) {
        // Three region items, each with the value -1, converted by Gbk before reaching the
        // surface.
        controls.ComboAddItem(Control::组合框_起始地区, Gbk(region), -1);
    }
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QSignalSpy picked(window_.get(), &MainWindow::startRegionPicked);

    // The program selecting items raises nothing.
    controls.ComboSelect(Control::组合框_起始地区, 0);
    controls.ComboSelect(Control::组合框_起始地区, 2);
    controls.ComboSelect(Control::组合框_起始地区, 1);
    EXPECT_EQ(picked.count(), 0);

    // The user picking one with the keyboard does, after the selection has changed.
    QComboBox* combo = window_->ComboBox(Control::组合框_起始地区);
    // Connected after the spy, with the combo box as context, to record the selection at the
    // moment of the signal. From item 1, Down moves to 2, so seeing 2 shows the selection changed
    // before the signal.
    int selectionSeen = -1;
    QObject::connect(window_.get(), &MainWindow::startRegionPicked, combo,
                     [&] { selectionSeen = controls.ComboSelection(Control::组合框_起始地区); });
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(selectionSeen, 2);

    // And with the mouse from the opened list.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Clicking the centre of the first item closes the list and selects it. The signal may come
    // after the click returns, so the test waits up to 1000 ms.
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picked.count() == 2; }, 1000));
    EXPECT_EQ(selectionSeen, 0);

    // Other drop-down lists are not bound.
    QComboBox* gender = window_->ComboBox(Control::组合框_性别);
    gender->setFocus();
    QTest::keyClick(gender, Qt::Key_Down);
    EXPECT_EQ(picked.count(), 2);
}

class FocusedRowTest : public MainWindowTest {
protected:
    // Six rows "0" to "5". The window must be active before the clicks and keys, and each
    // focusedRowChanged stores the row selected at that moment.
    void SetUp() override {
        MainWindowTest::SetUp();
        list_ = window_->Results();
        for (int i = 0; i < 6; ++i) {
            list_->Rows().InsertRow(-1, QString::number(i));
        }
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QObject::connect(window_.get(), &MainWindow::focusedRowChanged, list_,
                         [this] { seen_.push_back(list_->SelectedRow()); });
    }

    // Clicks the centre of the row's second column.
    void Click(int row) {
        const QRect cell = list_->visualRect(list_->model()->index(row, 1));
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, cell.center());
    }

    ResultList* list_ = nullptr;
    std::vector<int> seen_;  // the selected row at each event
};

TEST_F(FocusedRowTest, ClickAndReClick) {
    Click(1);
    EXPECT_EQ(seen_, (std::vector<int>{1}));
    Click(1);  // the row that has the focus: nothing
    EXPECT_EQ(seen_, (std::vector<int>{1}));
    Click(4);
    EXPECT_EQ(seen_, (std::vector<int>{1, 4}));
    // A double click on a new row is one change of focus.
    const QRect cell = list_->visualRect(list_->model()->index(2, 1));
    // The double click's first press moves the focus to row 2; its second press must not report
    // the row again.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(seen_, (std::vector<int>{1, 4, 2}));
}

// From row 2: Down, Down, Up give 3, 4, 3; Home gives 0; Up at the top adds nothing; End gives 5;
// Left stays on row 5.
TEST_F(FocusedRowTest, EveryArrowKeyMove) {
    Click(2);
    seen_.clear();
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_Up);
    EXPECT_EQ(seen_, (std::vector<int>{3, 4, 3}));
    QTest::keyClick(list_, Qt::Key_Home);
    QTest::keyClick(list_, Qt::Key_Up);  // already at the top: no move
    QTest::keyClick(list_, Qt::Key_End);
    QTest::keyClick(list_, Qt::Key_Left);  // along the row: the focused row stays
    EXPECT_EQ(seen_, (std::vector<int>{3, 4, 3, 0, 5}));
}

// Row 3 is selected, then a row is inserted above it, text is set in row 4 and a row is appended.
// The short waits let any queued signal arrive before seen_ is checked.
TEST_F(FocusedRowTest, RowsAddedOrClearedByTheProgramRaiseNothing) {
    Click(3);
    seen_.clear();
    list_->Rows().InsertRow(0, "new");
    list_->Rows().SetText(4, 2, "x");
    list_->Rows().InsertRow(-1, "last");
    QTest::qWait(20);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(list_->SelectedRow(), 4);  // the same row, moved down by one
    list_->Rows().Clear();
    QTest::qWait(20);
    EXPECT_TRUE(seen_.empty());
    // Clearing leaves no row selected and still reports nothing.
    EXPECT_EQ(list_->SelectedRow(), -1);
}

// The list gaining the keyboard focus moves no row into the focus state: neither Tab nor the
// window becoming active again reports a row, and the user's first click or arrow key does.
TEST_F(FocusedRowTest, GainingTheKeyboardFocusAloneRaisesNothing) {
    // Tab from the button moves the focus to the list, which reports no row. The first Down then
    // selects and reports row 0.
    auto* button = Find<QPushButton>("按钮1");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(list_->hasFocus());
    EXPECT_TRUE(seen_.empty());
    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(seen_, (std::vector<int>{0}));

    // A new search empties the list while it keeps the focus; the window is left and entered
    // again.
    list_->Rows().Clear();
    for (int i = 0; i < 3; ++i) {
        list_->Rows().InsertRow(-1, QString::number(i));
    }
    seen_.clear();
    // A second top-level window takes the activation; bringing the main window back must leave the
    // focus on the list without reporting or selecting a row.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(list_->hasFocus());
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(list_->SelectedRow(), -1);
    Click(0);
    EXPECT_EQ(seen_, (std::vector<int>{0}));
}

// A double click emits once; a single click adds nothing.
TEST_F(MainWindowTest, PictureDoubleClicked) {
    window_->show();
    QSignalSpy spy(window_.get(), &MainWindow::pictureDoubleClicked);
    QTest::mouseDClick(window_->Picture(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    QTest::mouseClick(window_->Picture(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

// ---- hyperlinks ----

TEST_F(MainWindowTest, HyperlinksOpenTheirAddressAndChangeColour) {
    std::vector<QUrl> opened;
    // The opener is replaced so that clicks only record addresses instead of opening them.
    window_->SetHyperlinkOpener([&](const QUrl& url) { opened.push_back(url); });
    window_->show();
    // Blue before any visit, dark red once visited, the third colour while the pointer is over the
    // link.
    const QColor blue(0, 0, 255), darkRed(128, 0, 0), hover(49, 106, 197);
    std::vector<QUrl> addresses;
    for (Control control : {Control::超级链接框1, Control::超级链接框2, Control::超级链接框3}) {
        HyperlinkLabel* link = window_->Hyperlink(control);
        SCOPED_TRACE(std::string(ControlName(control)));
        EXPECT_EQ(link->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(link->wordWrap());
        EXPECT_TRUE(link->Address().isValid());
        EXPECT_EQ(link->Address().scheme(), Q("http"));
        addresses.push_back(link->Address());
        EXPECT_EQ(link->TextColour(), blue);

        // A right click neither marks the link visited nor opens it.
        QTest::mouseClick(link, Qt::RightButton);
        EXPECT_EQ(link->TextColour(), blue);
        EXPECT_FALSE(link->Visited());

        // The press alone marks the link visited and turns it dark red; the address is opened on
        // the release.
        QTest::mousePress(link, Qt::LeftButton);
        EXPECT_TRUE(link->Visited());
        EXPECT_EQ(link->TextColour(), darkRed);
        QTest::mouseRelease(link, Qt::LeftButton);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), link->Address());

        // Enter and leave events are sent directly, so no real pointer movement is needed. After
        // leaving, the colour goes back to the visited dark red, not blue.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(link, &enter);
        EXPECT_EQ(link->TextColour(), hover);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(link->TextColour(), darkRed);
    }
    // Each link opened once, and neighbouring links have different addresses.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_NE(addresses[0], addresses[1]);
    EXPECT_NE(addresses[1], addresses[2]);
}

// The caption's measures are kept between paints; a new title or font measures it again.
TEST(GroupBoxCaption, FollowsTheTitleAndTheFont) {
    // A longer title gives a wider caption whose drawn text lies inside it, and a 40-pixel font
    // makes the caption taller and its drawn text wider than the earlier caption. Both follow only
    // if the stored measures are redone after setTitle and setFont.
    TestApplication();
    GroupBox box(QString::fromUtf8("搜索"));
    const QRect shortTitle = box.CaptionRect();
    box.setTitle(QString::fromUtf8("搜索结果和更多"));
    const QRect longTitle = box.CaptionRect();
    EXPECT_GT(longTitle.width(), shortTitle.width());
    EXPECT_TRUE(longTitle.contains(box.CaptionInkRect()));

    QFont font = box.font();
    font.setPixelSize(40);
    box.setFont(font);
    EXPECT_GT(box.CaptionRect().height(), longTitle.height());
    EXPECT_GT(box.CaptionInkRect().width(), longTitle.width());
}

}  // namespace
}  // namespace miyoutong
