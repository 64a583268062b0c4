// The real main window in-process against the demo service: a search for women aged 20 to 30 in
// one province, first without and then with the photo download, and previews of both kinds.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "app/program.h"
#include "app/widgets/main_window.h"
#include "app/widgets/picture_box.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "support/message_box_answerer.h"
#include "support/qt_application.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "text/gbk.h"
#include "tools/demo-service/demo_query.h"
#include "tools/demo-service/demo_region_loader.h"
#include "tools/demo-service/demo_service.h"
#include "web/fetch.h"

namespace miyoutong {
namespace {

using testing_support::MessageBoxAnswerer;
using testing_support::TempDirectory;

using namespace std::chrono_literals;

constexpr char kSearchDone[] = "搜索完成！如果你选择了下载相片，程序即将开始下载相片！";
constexpr char kDownloadDone[] = "相片下载完成";
constexpr int kGuangdong = 19;

// Waits on the UI thread, handling its events, until `condition` holds; a failure that says
// what was awaited when `bound` passes first.
testing::AssertionResult WaitUntil(const std::function<bool()>& condition, const std::string& what,
                                   std::chrono::milliseconds bound = 5s) {
    if (QTest::qWaitFor(condition, static_cast<int>(bound.count()))) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "waited " << bound.count() << " ms for " << what;
}

// Requests the service has answered, counted by the first part of their path.
class RequestLog {
public:
    void Add(const std::string& line) {
        std::lock_guard lock(mutex_);
        for (const char* kind : {"/search/", "/photos/", "/profile/"}) {
            if (line.find(std::string(" ") + kind) != std::string::npos) {
                ++counts_[kind];
            }
        }
    }
    int Count(const std::string& kind) {
        std::lock_guard lock(mutex_);
        return counts_[kind];
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::TestApplication();
        auto regions = demo::LoadDemoRegions(MIYOUTONG_REGION_DATABASE, nullptr);
        ASSERT_TRUE(regions);
        service_ = std::make_unique<demo::DemoService>(
            *regions, demo::DemoServiceOptions{},
            [this](const std::string& line) { log_.Add(line); });
        ASSERT_GT(service_->Start(0), 0);
        host_ = "127.0.0.1:" + std::to_string(service_->Port());
        std::filesystem::copy_file(MIYOUTONG_REGION_DATABASE, dir_.path() / "data.db");
        answerer_ = std::make_unique<MessageBoxAnswerer>();
        options_.programDirectory = dir_.str();
        options_.addresses.searchHost = host_;
        options_.addresses.profileHost = host_;
        options_.openAddress = [this](const std::string& url) { opened_.push_back(url); };
    }

    std::vector<const demo::DemoMember*> ExpectedMembers() const {
        return service_->Population().Matching(demo::DemoQuery::FromParams(
            {{"gender", "1"}, {"agebegin", "20"}, {"ageend", "30"}, {"workcitycity", "10119000"}}));
    }

    const demo::DemoMember* Member(const std::string& id) const {
        for (const demo::DemoMember* m : ExpectedMembers()) {
            if (m->id == id) {
                return m;
            }
        }
        return nullptr;
    }

    // The next showing of the message box with `text`.
    // A message that starts with `text` (the download's goes on with its counts).
    testing::AssertionResult WaitForMessage(const std::string& text) {
        const auto shown = [&] {
            const auto texts = answerer_->Texts();
            return std::count_if(texts.begin(), texts.end(), [&](const std::string& shownText) {
                       return shownText.rfind(text, 0) == 0;
                   }) > messagesSeen_[text];
        };
        const auto result = WaitUntil(shown, "the message \"" + text + "\"", 20s);
        messagesSeen_[text] += result ? 1 : 0;
        return result;
    }

    // The service logs a request after its answer has gone out, so the count can lag behind
    // what the program has already received.
    testing::AssertionResult PhotoRequestsReach(int count) {
        (void)QTest::qWaitFor([&] { return log_.Count("/photos/") >= count; }, 5000);
        if (const int logged = log_.Count("/photos/"); logged != count) {
            return testing::AssertionFailure() << "expected " << count
                                               << " photo requests (waited up to 5000 ms), the "
                                                  "service logged "
                                               << logged;
        }
        return testing::AssertionSuccess();
    }

    // The steps of the test in the shown window.
    void SearchesAndPreviews(MainWindow& window, QtControlSurface& controls);

    std::unique_ptr<demo::DemoService> service_;
    RequestLog log_;
    std::string host_;
    TempDirectory dir_;
    std::unique_ptr<MessageBoxAnswerer> answerer_;
    ProgramOptions options_;
    std::vector<std::string> opened_;
    std::map<std::string, int> messagesSeen_;
};

// Chooses women, 20 to 30, 广东 as a user would.
void ChooseCriteria(MainWindow& window, QtControlSurface& controls) {
    window.ComboBox(Control::组合框_性别)->setCurrentIndex(2);
    window.ComboBox(Control::组合框_起始年龄)->setCurrentIndex(3);   // 20
    window.ComboBox(Control::组合框_结束年龄)->setCurrentIndex(13);  // 30
    QComboBox* start = window.ComboBox(Control::组合框_起始地区);
    for (int i = 0; i < start->count(); ++i) {
        if (controls.ComboItemValue(Control::组合框_起始地区, i) == kGuangdong) {
            start->setCurrentIndex(i);
            emit start->activated(i);  // a pick by the user fills the end list
        }
    }
}

void ClickRow(MainWindow& window, int row) {
    ResultList* list = window.Results();
    list->scrollTo(list->model()->index(row, 1));
    const QRect rect = list->visualRect(list->model()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void EndToEndTest::SearchesAndPreviews(MainWindow& window, QtControlSurface& controls) {
    const auto expected = ExpectedMembers();
    const int pages = static_cast<int>((expected.size() + 19) / 20);
    ChooseCriteria(window, controls);
    EXPECT_EQ(controls.ComboItemText(Control::组合框_结束地区, 0), Gbk("不限"));
    EXPECT_EQ(controls.ComboItemValue(Control::组合框_结束地区, 0), -1);
    EXPECT_GT(controls.ComboItemCount(Control::组合框_结束地区), 1);

    // A search without the download: the rows of all pages, then the message.
    static_cast<QPushButton*>(window.Widget(Control::按钮1))->click();
    ASSERT_TRUE(WaitForMessage(kSearchDone));
    ASSERT_TRUE(WaitUntil([&] { return controls.IsEnabled(Control::按钮1); },
                          "the Search button to be enabled after the search"));
    ASSERT_EQ(controls.RowCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(log_.Count("/search/"), pages + 1) << "stops at the no-result page";
    EXPECT_EQ(controls.Caption(Control::标签11),
              Gbk("已搜索到：" + std::to_string(expected.size()) + "个美女"));
    for (int row = 0; row < controls.RowCount(); ++row) {
        EXPECT_EQ(controls.CellText(row, kColumnMemberId), expected[row]->id);
        EXPECT_EQ(controls.CellText(row, kColumnDownloadState), Gbk("禁止下载"));
    }

    // Preview of a row without a saved photo: fetched from the network.
    const auto good = std::find_if(expected.begin(), expected.end(), [](const auto* member) {
        return member->photo == demo::PhotoFate::Good;
    });
    ASSERT_NE(good, expected.end()) << "no member with a good photo";
    const int goodRow = static_cast<int>(good - expected.begin());
    const int photosBefore = log_.Count("/photos/");
    ClickRow(window, goodRow);
    ASSERT_TRUE(
        WaitUntil([&] { return window.Picture()->HasPicture(); },
                  "the photo of row " + std::to_string(goodRow) + " fetched for its preview"));
    EXPECT_TRUE(PhotoRequestsReach(photosBefore + 1));
    EXPECT_NE(controls.Caption(Control::标签10).find(expected[goodRow]->id), std::string::npos);

    // The same search with the download ticked.
    window.CheckBox(Control::选择框2)->setChecked(true);
    static_cast<QPushButton*>(window.Widget(Control::按钮1))->click();
    ASSERT_TRUE(WaitForMessage(kSearchDone));
    ASSERT_TRUE(WaitForMessage(kDownloadDone));
    ASSERT_TRUE(WaitUntil([&] { return controls.IsEnabled(Control::按钮1); },
                          "the Search button to be enabled after the download"));
    int failed = 0;
    for (int row = 0; row < controls.RowCount(); ++row) {
        const demo::DemoMember* member = Member(controls.CellText(row, kColumnMemberId));
        ASSERT_NE(member, nullptr);
        const auto file = dir_.path() / "f" / (member->id + ".jpg");
        // A missing photo, an error page answered with 200 and a photo cut short all fail.
        if (member->photo != demo::PhotoFate::Good) {
            ++failed;
            EXPECT_EQ(controls.CellText(row, kColumnDownloadState), Gbk("下载失败"));
            EXPECT_EQ(controls.CellText(row, kColumnSavedPath), "");
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        EXPECT_EQ(controls.CellText(row, kColumnDownloadState), Gbk("下载完成"));
        EXPECT_EQ(controls.CellText(row, kColumnSavedPath),
                  testing_support::ShownPath("f/" + member->id + ".jpg"));
        std::ifstream in(file, std::ios::binary);
        const Bytes saved((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(saved, FetchBytes(controls.CellText(row, kColumnPhotoUrl))) << file;
    }
    EXPECT_GT(failed, 0) << "the service makes a few photos fail";
    // The closing box says so, with the numbers the rows show.
    const std::string closing = answerer_->Texts().back();
    EXPECT_EQ(closing.rfind(std::string(kDownloadDone) + "，但有 " + std::to_string(failed) +
                                " 张相片未能下载。\n已保存 " +
                                std::to_string(controls.RowCount() - failed) + " 张，未能下载 " +
                                std::to_string(failed) + " 张。\n",
                            0),
              0u)
        << closing;

    // Preview of a saved photo: read from its file, no request. Every photo request so
    // far (one download per row, one fetch here per saved photo) is logged first.
    const int photosAfterDownload =
        photosBefore + 1 + controls.RowCount() + (controls.RowCount() - failed);
    ASSERT_TRUE(PhotoRequestsReach(photosAfterDownload));
    ClickRow(window, goodRow + 1 < controls.RowCount() ? goodRow + 1 : 0);
    window.Picture()->Clear();
    ClickRow(window, goodRow);
    EXPECT_TRUE(window.Picture()->HasPicture());
    EXPECT_EQ(log_.Count("/photos/"), photosAfterDownload);

    // Double-clicking the photo opens the member's profile page.
    QTest::mouseDClick(window.Picture(), Qt::LeftButton);
    EXPECT_EQ(opened_,
              std::vector<std::string>{"http://" + host_ + "/profile/getmemberdata.jsps?memberid=" +
                                       expected[goodRow]->id});
}

TEST_F(EndToEndTest, SearchDownloadAndPreview) {
    const auto expected = ExpectedMembers();
    ASSERT_GT(expected.size(), 40u) << "the search must span several pages";
    ASSERT_LT(expected.size(), 1100u);
    options_.onShown = [&](MainWindow& window, QtControlSurface& controls) {
        QTimer::singleShot(0, &window, [&] {
            // A failed assertion ends the steps early; the window closes all the same, and the
            // program with it.
            SearchesAndPreviews(window, controls);
            window.close();
        });
    };
    EXPECT_EQ(StartProgram(options_), 0);
}

}  // namespace
}  // namespace miyoutong
