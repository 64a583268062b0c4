// The real program against the demo service: while a search for every woman (1,100 members)
// runs, the result list's menu offers nothing; afterwards 导出全部… writes a file that, read back
// with a CSV reader, holds row for row what miyoutong-cli writes with -o rows.csv for the same
// search (with --bom, byte for byte but for the download state the window shows).
//
// The save dialog is replaced (SetExportPathAsker), as a test cannot click one; the menu and the
// writing are the program's own.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/program.h"
#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "app/widgets/result_list_menu.h"
#include "platform/paths.h"
#include "support/csv_reader.h"
#include "support/list_menu_clicks.h"
#include "support/message_box_answerer.h"
#include "support/qt_application.h"
#include "support/run_program.h"
#include "support/temp_directory.h"
#include "tools/demo-service/demo_region_loader.h"
#include "tools/demo-service/demo_service.h"

namespace miyoutong {
namespace {

using testing_support::CsvRecord;
using testing_support::ReadDelimited;
using testing_support::ReadWholeFile;
using testing_support::TempDirectory;

constexpr int kAllWomen = 1100;  // 55 full pages

class WindowExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::TestApplication();
        auto regions = demo::LoadDemoRegions(MIYOUTONG_REGION_DATABASE, nullptr);
        ASSERT_TRUE(regions);
        demo::DemoServiceOptions slow;
        slow.latencyMs = 20;  // time to open the menu while the search runs
        service_ = std::make_unique<demo::DemoService>(*regions, slow);
        ASSERT_GT(service_->Start(0), 0);
        host_ = "127.0.0.1:" + std::to_string(service_->Port());
        std::filesystem::copy_file(MIYOUTONG_REGION_DATABASE, program_.path() / "data.db");
        answerer_ = std::make_unique<testing_support::MessageBoxAnswerer>();
        options_.programDirectory = program_.str();
        options_.addresses.searchHost = host_;
        options_.addresses.profileHost = host_;
        options_.openAddress = [](const std::string&) {};
    }

    // In the shown window: the search, the menu during it, the export after it.
    void SearchAndExport(MainWindow& window, QtControlSurface& controls);

    std::unique_ptr<demo::DemoService> service_;
    std::string host_;
    TempDirectory program_;
    TempDirectory out_;
    std::unique_ptr<testing_support::MessageBoxAnswerer> answerer_;
    ProgramOptions options_;
};

void WindowExportTest::SearchAndExport(MainWindow& window, QtControlSurface& controls) {
    window.ResultsMenu()->SetExportPathAsker([this](QWidget*, const QString&) {
        return QString::fromStdString(Utf8Path(out_.path() / "window.csv"));
    });
    window.ComboBox(Control::组合框_性别)->setCurrentIndex(kGenderIndexWomen);
    static_cast<QPushButton*>(window.Widget(Control::按钮1))->click();

    // Under way: rows listed, more to come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.RowCount() >= 40; }, 10000));
    ASSERT_LT(controls.RowCount(), kAllWomen);
    QMenu& during =
        testing_support::RightClickList(window, testing_support::RowPoint(*window.Results(), 1));
    EXPECT_EQ(testing_support::MenuOffers(during),
              (std::map<std::string, bool>{
                  {"复制此行", false}, {"复制全部", false}, {"导出全部…", false}}));
    during.hide();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window.Results(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.IsEnabled(Control::按钮1); }, 30000))
        << "the search did not end";
    ASSERT_EQ(controls.RowCount(), kAllWomen);
    QMenu& after =
        testing_support::RightClickList(window, testing_support::RowPoint(*window.Results(), 1));
    testing_support::PickMenuItem(after, "导出全部…");
}

TEST_F(WindowExportTest, ExportHoldsTheCliRowsOfTheSameSearch) {
    options_.onShown = [this](MainWindow& window, QtControlSurface& controls) {
        QTimer::singleShot(0, &window, [this, &window, &controls] {
            SearchAndExport(window, controls);
            window.close();
        });
    };
    ASSERT_EQ(StartProgram(options_), 0);
    const std::filesystem::path cliRows = out_.path() / "rows.csv";
    const auto cli = testing_support::RunProgram(
        MIYOUTONG_CLI,
        {"search", "--host", host_, "--gender", "1", "--bom", "-q", "-o", Utf8Path(cliRows)});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;

    const std::string exported = ReadWholeFile(out_.path() / "window.csv");
    ASSERT_TRUE(exported.starts_with("\xEF\xBB\xBF"));
    const std::vector<CsvRecord> window = ReadDelimited(exported);
    const std::vector<CsvRecord> command = ReadDelimited(ReadWholeFile(cliRows));
    ASSERT_EQ(command.size(), kAllWomen + 1u);
    ASSERT_EQ(window.size(), command.size());
    EXPECT_EQ(window[0], command[0]) << "the header line";
    for (std::size_t i = 1; i < command.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        // Without a download the window's list says 禁止下载, where the command line leaves the
        // download state empty; every other cell is the same.
        CsvRecord expected = command[i];
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(kResultColumnCount));
        EXPECT_EQ(expected[kColumnDownloadState], "");
        expected[kColumnDownloadState] = "禁止下载";
        EXPECT_EQ(window[i], expected);
    }

    // Byte for byte, too: each row ends in the two empty cells where the window has 禁止下载.
    std::string commandBytes = ReadWholeFile(cliRows);
    for (std::size_t at = 0; (at = commandBytes.find(",,\n", at)) != std::string::npos;) {
        commandBytes.replace(at, 3, ",禁止下载,\n");
        at += 3;
    }
    EXPECT_EQ(exported, commandBytes);
}

}  // namespace
}  // namespace miyoutong
