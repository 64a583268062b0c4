// The result list's context menu with real widgets: what it offers when, what 复制此行 (and
// Ctrl+C) and 复制全部 put on the clipboard, what 导出全部… writes, and a write that fails.
//
// A test cannot click a save dialog: the menu's dialog is replaced (SetExportPathAsker) by one that
// records the name offered and answers with a path of the test's. The menu, its click and the
// writing of the file are the program's own.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "app/widgets/result_list_menu.h"
#include "controls/option_lock.h"
#include "platform/paths.h"
#include "support/csv_reader.h"
#include "support/list_menu_clicks.h"
#include "support/message_box_answerer.h"
#include "support/qt_application.h"
#include "support/run_program.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::CsvRecord;
using testing_support::MenuOffers;
using testing_support::MessageBoxAnswerer;
using testing_support::PickMenuItem;
using testing_support::ReadDelimited;
using testing_support::ReadWholeFile;
using testing_support::RightClickList;
using testing_support::TempDirectory;

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8);
}

// Three members as a search lists them, with cells a spreadsheet would take for formulas, a
// tab, quotes and a Windows path.
const CsvRecord kListed[] = {
    {"0", "1001", "小美", "23", "广东广州", "10", "http://x/p/1001.jpg", "禁止下载", ""},
    {"1", "1002", "=HYPERLINK(\"http://evil\",\"点我\")", "25", "北京", "-5", "http://x/p/1002.jpg",
     "下载完成", "f\\1002.jpg"},
    {"2", "1003", "小\t雨 \"引号\"", "30", "上海", "@7", "http://x/p/1003.jpg", "下载失败", ""},
};

const CsvRecord kHeader = {"序号",   "会员ID",   "昵称",       "年龄",    "地区",
                           "诚信值", "相片地址", "是否已下载", "保存地址"};

// The clipboard's text for each row: tabs between cells, quoted where a cell holds a tab or a
// quote, an apostrophe before a page's cell that starts like a formula.
const std::string kCopiedRows[] = {
    "0\t1001\t小美\t23\t广东广州\t10\thttp://x/p/1001.jpg\t禁止下载\t\n",
    "1\t1002\t\"'=HYPERLINK(\"\"http://evil\"\",\"\"点我\"\")\"\t25\t北京\t'-5\t"
    "http://x/p/1002.jpg\t下载完成\tf\\1002.jpg\n",
    "2\t1003\t\"小\t雨 \"\"引号\"\"\"\t30\t上海\t'@7\thttp://x/p/1003.jpg\t下载失败\t\n",
};
const std::string kCopiedHeader =
    "序号\t会员ID\t昵称\t年龄\t地区\t诚信值\t相片地址\t是否已下载\t保存地址\n";

// What a spreadsheet reads back from the CSV: the cells, the guarded ones behind their apostrophe.
const CsvRecord kExported[] = {
    kListed[0],
    {"1", "1002", "'=HYPERLINK(\"http://evil\",\"点我\")", "25", "北京", "'-5",
     "http://x/p/1002.jpg", "下载完成", "f\\1002.jpg"},
    {"2", "1003", "小\t雨 \"引号\"", "30", "上海", "'@7", "http://x/p/1003.jpg", "下载失败", ""},
};

class ResultListMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::TestApplication();
        window_ = std::make_unique<MainWindow>();
        controls_ = std::make_unique<QtControlSurface>(*window_);
        answerer_ = std::make_unique<MessageBoxAnswerer>();
        list_ = window_->Results();
        menu_ = window_->ResultsMenu();
        menu_->SetExportPathAsker([this](QWidget*, const QString& suggested) {
            offered_.push_back(suggested);
            return chosen_;
        });
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void TearDown() override { menu_->Menu().hide(); }

    // The rows as the program writes them, through the control surface in GBK.
    void ListMembers() {
        controls_->DeleteAllRows();
        for (const CsvRecord& member : kListed) {
            const int row = controls_->RowCount();
            controls_->InsertRow(row, Gbk(member[0]));
            for (int column = 1; column < kResultColumnCount; ++column) {
                controls_->SetCellText(row, column, Gbk(member[static_cast<size_t>(column)]));
            }
        }
    }

    QPoint RowPoint(int row) const { return testing_support::RowPoint(*list_, row); }
    // Below the last row, where a click selects nothing.
    QPoint BelowTheRows() const { return {20, list_->viewport()->height() - 10}; }

    QMenu& RightClick(QPoint point) { return RightClickList(*window_, point); }

    void ExportTo(const std::filesystem::path& path) {
        chosen_ = QString::fromStdString(Utf8Path(path));
        QMenu& menu = RightClick(RowPoint(0));
        ASSERT_TRUE(menu.isVisible());
        PickMenuItem(menu, "导出全部…");
    }

    std::string Clipboard() const { return QGuiApplication::clipboard()->text().toStdString(); }

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QtControlSurface> controls_;
    std::unique_ptr<MessageBoxAnswerer> answerer_;
    ResultList* list_ = nullptr;
    ResultListMenu* menu_ = nullptr;
    QString chosen_;
    std::vector<QString> offered_;
    TempDirectory dir_;
};

TEST_F(ResultListMenuTest, OffersWhatThereIsToTakeAndNothingWhileARunHoldsTheOptions) {
    struct Case {
        const char* what;
        bool rows;
        bool clickOnARow;
        bool locked;
        bool copyRow;
        bool copyAll;  // and export
    };
    const Case cases[] = {
        {"an empty list", false, false, false, false, false},
        {"rows, the click below them", true, false, false, false, true},
        {"rows, the click on one", true, true, false, true, true},
        {"a run holding the options", true, true, true, false, false},
        {"a run holding the options, an empty list", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controls_->DeleteAllRows();
        if (c.rows) {
            ListMembers();
        }
        SetOptionsLocked(*controls_, c.locked);
        ASSERT_EQ(window_->OptionsLocked(), c.locked);
        QMenu& menu = RightClick(c.clickOnARow ? RowPoint(1) : BelowTheRows());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        EXPECT_EQ(MenuOffers(menu),
                  (std::map<std::string, bool>{
                      {"复制此行", c.copyRow}, {"复制全部", c.copyAll}, {"导出全部…", c.copyAll}}));
        EXPECT_EQ(list_->SelectedRow(), c.clickOnARow ? 1 : -1);
        menu.hide();

        // Ctrl+C follows the same rule.
        QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(Clipboard(), c.copyRow ? kCopiedRows[1] : "before");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    SetOptionsLocked(*controls_, false);
}

TEST_F(ResultListMenuTest, TheMenuKeyOpensItUnderTheSelectedRow) {
    ListMembers();
    list_->setFocus();
    list_->selectRow(2);
    // The platform turns the menu key into this event (the offscreen platform does not).
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    QApplication::sendEvent(list_, &key);
    QMenu& menu = menu_->Menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect row = list_->visualRect(list_->model()->index(2, 0));
    EXPECT_EQ(menu.pos(), list_->viewport()->mapToGlobal(row.bottomLeft()));
    EXPECT_EQ(MenuOffers(menu)["复制此行"], true);
    PickMenuItem(menu, "复制此行");
    EXPECT_EQ(Clipboard(), kCopiedRows[2]);
    EXPECT_EQ(list_->SelectedRow(), 2) << "the list keeps its single selection";
}

TEST_F(ResultListMenuTest, CopiesOneRowOrEveryRowAsCells) {
    ListMembers();
    struct Case {
        int row;
        const char* item;
        std::string clipboard;
    };
    const Case cases[] = {
        {0, "复制此行", kCopiedRows[0]},
        {1, "复制此行", kCopiedRows[1]},
        {2, "复制此行", kCopiedRows[2]},
        {1, "复制全部", kCopiedHeader + kCopiedRows[0] + kCopiedRows[1] + kCopiedRows[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on row " + std::to_string(c.row));
        PickMenuItem(RightClick(RowPoint(c.row)), c.item);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_FALSE(menu_->Menu().isVisible());
    }
    // What a spreadsheet pastes: the header and the cells, read back.
    std::vector<CsvRecord> expected = {kHeader};
    expected.insert(expected.end(), std::begin(kExported), std::end(kExported));
    EXPECT_EQ(ReadDelimited(Clipboard(), '\t'), expected);
}

TEST_F(ResultListMenuTest, ExportsCsvOrTabsByTheNameWithAByteOrderMark) {
    ListMembers();
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        char separator;
    };
    const Case cases[] = {
        {"rows.csv", ','}, {"ROWS.CSV", ','}, {"rows", ','}, {"rows.tsv", '\t'}, {"rows.TXT", '\t'},
    };
    std::vector<CsvRecord> expected = {kHeader};
    expected.insert(expected.end(), std::begin(kExported), std::end(kExported));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir_.path() / c.name;
        ExportTo(path);
        const std::string written = ReadWholeFile(path);
        EXPECT_TRUE(written.starts_with(bom));
        EXPECT_EQ(ReadDelimited(written, c.separator), expected);
        if (c.separator == '\t') {
            EXPECT_EQ(written,
                      bom + kCopiedHeader + kCopiedRows[0] + kCopiedRows[1] + kCopiedRows[2]);
        }
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(dir_.Files().empty()) << "no temporary file left";
    EXPECT_TRUE(answerer_->answered().empty());
}

TEST_F(ResultListMenuTest, ReplacesAnOlderFileWhole) {
    ListMembers();
    const std::filesystem::path path = dir_.path() / "rows.csv";
    testing_support::WriteWholeFile(path, std::string(100000, '#'));
    ExportTo(path);
    const std::string written = ReadWholeFile(path);
    EXPECT_EQ(ReadDelimited(written).size(), 4u);
    EXPECT_EQ(written.find('#'), std::string::npos);
    EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"rows.csv"}));
}

// The name offered: the search's date and time, in the documents folder, then in the folder the
// last export went to.
TEST_F(ResultListMenuTest, OffersANameAfterTheSearchInDocumentsThenTheLastFolder) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ListMembers();  // a search empties the list first
    const QDateTime after = QDateTime::currentDateTime();
    ExportTo(dir_.path() / "first.csv");
    ExportTo(dir_.path() / "second.csv");
    ASSERT_EQ(offered_.size(), 2u);

    const QFileInfo first(offered_[0]);
    EXPECT_EQ(
        first.absolutePath(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("^搜索结果_(\\d{8}_\\d{6})\\.csv$"))
            .match(first.fileName());
    ASSERT_TRUE(name.hasMatch()) << first.fileName().toStdString();
    const QDateTime named =
        QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
    EXPECT_GE(named, before);
    EXPECT_LE(named, after);

    EXPECT_EQ(QFileInfo(offered_[1]).absolutePath(), QDir(Q(dir_.str())).absolutePath());
    EXPECT_EQ(QFileInfo(offered_[1]).fileName(), first.fileName());
}

TEST_F(ResultListMenuTest, CancellingTheDialogWritesNothing) {
    ListMembers();
    chosen_.clear();
    PickMenuItem(RightClick(RowPoint(0)), "导出全部…");
    EXPECT_EQ(offered_.size(), 1u);
    EXPECT_TRUE(dir_.Files().empty());
    EXPECT_TRUE(answerer_->answered().empty());
}

// A write that fails is said in a box with the chosen file, the step and the system's reason,
// and leaves nothing under the chosen name nor beside it.
TEST_F(ResultListMenuTest, AFailedWriteIsSaidAndLeavesNoPartOfAFile) {
    ListMembers();
    testing_support::WriteWholeFile(dir_.path() / "a-file", "kept");
    std::filesystem::create_directory(dir_.path() / "taken.csv");
    testing_support::WriteWholeFile(dir_.path() / "taken.csv" / "inside", "kept");
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string step;
    };
    const Case cases[] = {
        {"the folder is a file", dir_.path() / "a-file" / "rows.csv", "无法"},
        {"the name is a folder's", dir_.path() / "taken.csv", "无法替换文件 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t boxes = answerer_->answered().size();
        ExportTo(c.path);
        ASSERT_EQ(answerer_->answered().size(), boxes + 1);
        const auto& box = answerer_->answered().back();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        const std::string shownPath = QDir::toNativeSeparators(chosen_).toStdString();
        EXPECT_TRUE(box.text.starts_with("导出失败：" + shownPath + "\n" + c.step)) << box.text;
        // The system's reason, in brackets at the end.
        const std::size_t open = box.text.rfind("（");
        ASSERT_NE(open, std::string::npos) << box.text;
        EXPECT_TRUE(box.text.ends_with("）"));
        EXPECT_GT(box.text.size(), open + std::string("（）").size()) << box.text;
    }
    EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"a-file", "taken.csv/inside"}));
    EXPECT_EQ(ReadWholeFile(dir_.path() / "a-file"), "kept");
}

}  // namespace
}  // namespace miyoutong
