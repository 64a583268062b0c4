// The search worker against the real window: it hands its rows and marks over and goes on, so its
// requests never wait for a busy UI thread; only its reads and its message boxes wait.

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "search/option_lists.h"
#include "search/search_run.h"
#include "support/http_test_server.h"
#include "support/jpeg_photo.h"
#include "support/message_box_answerer.h"
#include "support/qt_application.h"
#include "support/result_page.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "support/wait_for.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::MemberEntry;

const char kSearchPath[] = "/search/getfastmdata.jsps";
constexpr int kPages = 3;
constexpr int kPerPage = 2;

class WindowHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server().Get(
            kSearchPath, [this](const httplib::Request& request, httplib::Response& response) {
                const int page = std::stoi(request.get_param_value("currentpage"));
                if (page > kPages) {
                    response.set_content(testing_support::NoResultPageHtml(), "text/html");
                    return;
                }
                std::vector<MemberEntry> members;
                for (int i = 0; i < kPerPage; ++i) {
                    const std::string id = std::to_string(page * 100 + i);
                    members.push_back({id, "会员" + id, "25", "北京", "60",
                                       server_.Url("/photo/" + id + ".jpg")});
                }
                response.set_content(testing_support::ResultPageHtml(members), "text/html");
            });
        server_.server().Get(R"(/photo/(\d+)\.jpg)", [](const httplib::Request& request,
                                                        httplib::Response& response) {
            response.set_content(testing_support::JpegPhoto(request.matches[1].str()),
                                 "image/jpeg");
        });
        server_.Start();
        ASSERT_TRUE(regex_.Create());
        FillStoredOptionLists(surface_);
        surface_.ComboSelect(Control::组合框_性别, kGenderIndexWomen);
        surface_.SetProgramDirectory(dir_.str());
    }

    void TearDown() override {
        surface_.Shutdown();
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    // Runs `body` on the worker; `done_` is set when it returns.
    void StartWorker(std::function<void()> body) {
        worker_ = std::thread([this, body = std::move(body)] {
            body();
            done_ = true;
        });
    }

    int Rows() { return window_.Results()->Rows().rowCount(); }
    std::string Cell(int row, int column) {
        return window_.Results()->Rows().Text(row, column).toStdString();
    }

    QApplication& application_ = testing_support::TestApplication();  // before any widget
    testing_support::HttpTestServer server_;
    testing_support::TempDirectory dir_;
    RegexHolder regex_;
    MainWindow window_;
    QtControlSurface surface_{window_};
    std::thread worker_;
    std::atomic<bool> done_{false};
};

// The walk reads the list once when it starts; after that the UI thread handles no event, and
// still every page is requested and the walk ends. The rows reach the window afterwards, whole
// and in order.
TEST_F(WindowHandOffTest, TheWalkDoesNotWaitForABusyUiThread) {
    StartWorker(
        [this] { FetchResultPages(surface_, regex_, server_.Url(kSearchPath) + "?currentpage="); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Hits(kSearchPath) > 0; }, 5000));
    EXPECT_TRUE(testing_support::WaitFor([&] { return done_.load(); }, 5s));
    EXPECT_EQ(server_.Hits(kSearchPath), kPages + 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == kPages * kPerPage; }, 5000));
    for (int row = 0; row < Rows(); ++row) {
        EXPECT_EQ(Cell(row, kColumnIndex), std::to_string(row));
        EXPECT_EQ(Cell(row, kColumnMemberId),
                  std::to_string((row / kPerPage + 1) * 100 + row % kPerPage));
    }
    EXPECT_EQ(surface_.Caption(Control::标签11), Gbk("已搜索到：6个美女"));
}

// The download reads its rows once when it starts; after that the UI thread handles no event,
// and still every photo is fetched and saved. Its message waits for the UI thread, and by then
// every row is marked.
TEST_F(WindowHandOffTest, ThePhotoDownloadDoesNotWaitForABusyUiThread) {
    constexpr int kRows = 4;
    for (int row = 0; row < kRows; ++row) {
        const std::string id = std::to_string(700 + row);
        surface_.InsertRow(row, std::to_string(row));
        surface_.SetCellText(row, kColumnMemberId, id);
        surface_.SetCellText(row, kColumnPhotoUrl, server_.Url("/photo/" + id + ".jpg"));
        surface_.SetCellText(row, kColumnDownloadState, Gbk("等待下载"));
    }
    SetOptionsLocked(surface_, true);
    StartWorker([this] { DownloadPhotos(surface_); });
    const auto photoRequests = [&] { return server_.TotalHits(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoRequests() > 0; }, 5000));
    EXPECT_TRUE(
        testing_support::WaitFor([&] { return dir_.Files().size() == std::size_t{kRows}; }, 5s));
    EXPECT_EQ(photoRequests(), kRows);
    EXPECT_FALSE(done_.load());  // its message waits for the UI thread

    testing_support::MessageBoxAnswerer answerer;
    ASSERT_TRUE(QTest::qWaitFor([&] { return done_.load(); }, 5000));
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_EQ(
        answerer.Texts()[0].rfind("相片下载完成\n已保存 " + std::to_string(kRows) + " 张。", 0), 0u)
        << answerer.Texts()[0];
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(Cell(row, kColumnDownloadState), "下载完成");
        EXPECT_EQ(Cell(row, kColumnSavedPath),
                  testing_support::ShownPath("f/" + std::to_string(700 + row) + ".jpg"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface_.IsEnabled(Control::按钮1); }, 5000));
}

}  // namespace
}  // namespace miyoutong
