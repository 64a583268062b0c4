// The whole program in-process with real widgets: start-up paths and closing while a search or a
// download runs.

#include "app/program.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/widgets/main_window.h"
#include "app/widgets/picture_box.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "controls/option_lock.h"
#include "support/http_test_server.h"
#include "support/jpeg_photo.h"
#include "support/message_box_answerer.h"
#include "support/program_fixture.h"
#include "support/qt_application.h"
#include "support/result_page.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::HttpTestServer;
using testing_support::StartSearch;
using testing_support::TempDirectory;

using Clock = std::chrono::steady_clock;

class ProgramTest : public testing_support::ProgramFixture {};

// Runs the start twice with a missing database, once for each answer to the offer, and expects
// exit code 0 both times with no window shown. Only the accepted offer opens the download address.
// The boxes from both runs pile up in the answerer, so the first one checked below comes from the
// accepting run.
TEST_F(ProgramTest, MissingDatabaseOffersTheDownloadPageAndEnds) {
    struct Case {
        QMessageBox::ButtonRole answer;
        std::vector<std::string> opened;
    };
    for (const Case& c : {Case{QMessageBox::AcceptRole, {"http://download.invalid/"}},
                          Case{QMessageBox::RejectRole, {}}}) {
        // The fixture outlives each pass, so these are reset for every start; released_ must reach
        // 1 again on each start, even though no window appeared.
        opened_.clear();
        released_ = 0;
        answerer_->Queue(c.answer);
        EXPECT_EQ(Start(), 0);
        EXPECT_FALSE(shown_);
        EXPECT_EQ(opened_, c.opened);
        EXPECT_EQ(released_, 1);
    }
    ASSERT_EQ(answerer_->answered().size(), 2u);
    const auto& box = answerer_->answered()[0];
    EXPECT_EQ(box.text,
              "获取地区数据库失败，请重新下载本程序！\n是否重新下载本程序，点击确定进入下载网址！"
              "\n\ndata.db: there is no such file");
    EXPECT_EQ(box.title, "提示");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttonCount, 2);
}

// A shipped database fills the lists: 83 items in the age and height lists and 36 in the region
// list. Escape then ends the program with exit code 0 and no message.
TEST_F(ProgramTest, NormalStartShowsFilledListsAndEscEnds) {
    ShipDatabase();
    int ageItems = 0, regionItems = 0, heightItems = 0;
    whenShown_ = [&](MainWindow& window) {
        ageItems = window.ComboBox(Control::组合框_结束年龄)->count();
        regionItems = window.ComboBox(Control::组合框_起始地区)->count();
        heightItems = window.ComboBox(Control::组合框_起始身高)->count();
        // The key has to go to the active window, so the test waits until it is active before
        // sending it.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
    };
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(shown_);
    EXPECT_EQ(ageItems, 83);
    EXPECT_EQ(regionItems, 36);
    EXPECT_EQ(heightItems, 83);
    EXPECT_TRUE(answerer_->answered().empty());
    EXPECT_EQ(released_, 1);
}

// When regex creation fails, the program reports it in a one-button box with no icon and still
// shows the window. In that case the age list stays empty while the gender list still gets its 3
// items.
TEST_F(ProgramTest, RegexFailureIsReportedAndTheWindowStillShows) {
    ShipDatabase();
    options_.startup.createRegex = [](RegexHolder&) { return false; };
    int ageItems = -1, genderItems = -1;
    whenShown_ = [&](MainWindow& window) {
        ageItems = window.ComboBox(Control::组合框_起始年龄)->count();
        genderItems = window.ComboBox(Control::组合框_性别)->count();
        window.close();
    };
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(shown_);
    EXPECT_EQ(ageItems, 0);
    EXPECT_EQ(genderItems, 3);
    ASSERT_EQ(answerer_->answered().size(), 1u);
    EXPECT_EQ(answerer_->answered()[0].text, "正则表达式创建失败！");
    EXPECT_EQ(answerer_->answered()[0].title, "信息：");
    EXPECT_EQ(answerer_->answered()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(answerer_->answered()[0].buttonCount, 1);
    EXPECT_EQ(released_, 1);
}

TEST_F(ProgramTest, SkinLibrary) {
    ShipDatabase();
    // Present: the skinned look, no message.
    std::filesystem::copy_file(MIYOUTONG_EXAMPLE_SKIN, dir_.path() / "SkinH_EL.dll");
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(qApp->styleSheet().contains("QGroupBox"));
    EXPECT_TRUE(answerer_->answered().empty());
    // qApp is shared by every start in the process, so the sheet is cleared before the next part.
    qApp->setStyleSheet("");

    // Present but not a library: a fatal message naming file and entry, exit code -1, and the
    // regex object is never created or released.
    // (Another folder: the loader keeps a library it has loaded once under its path.)
    // Its name is not ASCII, and the message shows it as it is.
    TempDirectory other;
    // The non-ASCII folder names are built through FilePath, and Utf8Path gives the program the
    // same folder as UTF-8.
    const std::filesystem::path folder = other.path() / FilePath("下载") / FilePath("觅友通");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MIYOUTONG_REGION_DATABASE, folder / "data.db");
    std::ofstream(folder / "SkinH_EL.dll") << "not a library";
    options_.programDirectory = Utf8Path(folder);
    shown_ = false;
    released_ = 0;
    // A file that is not a library is fatal: exit code -1, no window, and released_ stays 0. The
    // message must contain the folder as given and the entry name SkinH_AttachRes.
    EXPECT_EQ(Start(), -1);
    EXPECT_FALSE(shown_);
    EXPECT_EQ(released_, 0);
    ASSERT_EQ(answerer_->answered().size(), 1u);
    EXPECT_NE(answerer_->answered()[0].text.find(Utf8Path(folder) +
                                                 testing_support::ShownPath("/SkinH_EL.dll")),
              std::string::npos)
        << answerer_->answered()[0].text;
    EXPECT_NE(answerer_->answered()[0].text.find("SkinH_AttachRes"), std::string::npos);
}

// Serves result pages of 20 members, each page after `pageDelay`, and photos after
// `photoDelay`.
class SlowService {
public:
    // Both handlers capture this and run on the server's threads. They are registered before
    // Start, so every request finds them.
    SlowService(std::chrono::milliseconds pageDelay, std::chrono::milliseconds photoDelay,
                int pages)
        : pageDelay_(pageDelay), photoDelay_(photoDelay), pages_(pages) {
        server_.server().Get("/search/getfastmdata.jsps", [this](const httplib::Request& request,
                                                                 httplib::Response& response) {
            // Each page request waits pageDelay_ before it answers, which lets a test close the
            // window part-way through a run.
            std::this_thread::sleep_for(pageDelay_);
            // Pages past pages_ get the no-result page. Page p lists ids p*100 to p*100+19, so
            // page 1 lists ids 100 to 119.
            const int page = std::stoi(request.get_param_value("currentpage"));
            if (page > pages_) {
                response.set_content(testing_support::NoResultPageHtml(), "text/html");
                return;
            }
            std::vector<testing_support::MemberEntry> members;
            for (int i = 0; i < 20; ++i) {
                const std::string id = std::to_string(page * 100 + i);
                members.push_back(
                    {id, "会员" + id, "30", "上海", "50", server_.Url("/photo/" + id + ".jpg")});
            }
            response.set_content(testing_support::ResultPageHtml(members), "text/html");
        });
        // The captured digits are the member id. Unless SetPhoto was called, each photo's bytes
        // are derived from that id, so a saved file can be checked against its name.
        server_.server().Get(R"(/photo/(\d+)\.jpg)", [this](const httplib::Request& request,
                                                            httplib::Response& response) {
            std::this_thread::sleep_for(photoDelay_);
            response.set_content(photo_.empty() ? PhotoBytes(request.matches[1].str()) : photo_,
                                 "image/jpeg");
        });
        server_.Start();
    }

    // This is static, so a test can compute the bytes expected for any id without a service.
    static std::string PhotoBytes(const std::string& id) {
        return testing_support::JpegPhoto(id, 20000);
    }
    // Every photo is these bytes instead; set before the first request.
    void SetPhoto(std::string bytes) { photo_ = std::move(bytes); }
    std::string Host() const { return server_.HostAndPort(); }
    HttpTestServer& server() { return server_; }

private:
    // Before the server: its handlers read it until the server has stopped them.
    std::string photo_;
    HttpTestServer server_;
    std::chrono::milliseconds pageDelay_, photoDelay_;
    int pages_;
};

// A picture the picture box shows.
std::string FixturePhoto() {
    std::ifstream in(MIYOUTONG_FIXTURES_DIR "/pictures/wide.gif", std::ios::binary);
    // Reads the whole file in binary; it yields an empty string if the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A search started while a member's photo is on its way clears the list: the photo is dropped
// with the placeholder, and the label keeps the member it shows.
TEST_F(ProgramTest, SearchDuringAPhotoFetchLeavesNoPlaceholder) {
    ShipDatabase();
    // One page, with each photo taking 3000 ms to arrive.
    SlowService service(std::chrono::milliseconds(0), std::chrono::milliseconds(3000), 1);
    service.SetPhoto(FixturePhoto());
    options_.addresses.searchHost = service.Host();
    bool animatedAfter = true, pictureAfter = true;
    std::string captionBefore, captionAfter;
    Clock::duration previewTime{};
    whenShown_ = [&](MainWindow& window) {
        // The guard also closes the window when an ASSERT leaves the lambda early, so Start still
        // returns.
        const auto closeWindow = qScopeGuard([&window] { window.close(); });
        StartSearch(window, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Widget(Control::按钮1)->isEnabled(); }));
        ResultList* list = window.Results();
        ASSERT_GT(list->Rows().rowCount(), 0);
        // The second search starts while the first row's photo is on its way.
        QTimer::singleShot(300, &window, [&] {
            captionBefore = window.Label(Control::标签10)->text().toStdString();
            StartSearch(window, false);
        });
        const auto begin = Clock::now();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 1)).center());
        // Measured around the click: it must stay under 2500 ms, below the 3000 ms photo delay, so
        // the fetch was dropped rather than waited out.
        previewTime = Clock::now() - begin;
        animatedAfter = window.Picture()->IsAnimated();
        pictureAfter = window.Picture()->HasPicture();
        captionAfter = window.Label(Control::标签10)->text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Widget(Control::按钮1)->isEnabled(); }));
    };
    EXPECT_EQ(Start(), 0);
    EXPECT_FALSE(animatedAfter);
    EXPECT_FALSE(pictureAfter);
    // The first row is member 100 (page 1, i = 0), and the label must still show that member after
    // the list is cleared.
    EXPECT_NE(captionBefore.find("100"), std::string::npos) << captionBefore;
    EXPECT_EQ(captionAfter, captionBefore);
    EXPECT_LT(previewTime, std::chrono::milliseconds(2500)) << "the dropped fetch ends early";
}

TEST_F(ProgramTest, ClosingDuringARunEndsPromptly) {
    ShipDatabase();
    // Fifty-five pages at 100 ms each would take at least 5.5 s. The close at 450 ms must end the
    // run in under 3 s, with fewer than 55 page requests and no completion message.
    SlowService service(std::chrono::milliseconds(100), std::chrono::milliseconds(0), 55);
    options_.addresses.searchHost = service.Host();
    whenShown_ = [&](MainWindow& window) {
        StartSearch(window, false);
        QTimer::singleShot(450, &window, [&window] { window.close(); });
    };
    const auto begin = Clock::now();
    EXPECT_EQ(Start(), 0);
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(3));
    EXPECT_LT(service.server().Hits("/search/getfastmdata.jsps"), 55);
    EXPECT_TRUE(answerer_->answered().empty()) << "no completion message after the close";
    EXPECT_EQ(released_, 1);
}

TEST_F(ProgramTest, ClosingDuringADownloadLeavesOnlyWholePhotos) {
    ShipDatabase();
    // Two pages give 40 photos at 60 ms each, and the timer below polls every 5 ms.
    SlowService service(std::chrono::milliseconds(0), std::chrono::milliseconds(60), 2);
    options_.addresses.searchHost = service.Host();
    whenShown_ = [&](MainWindow& window) {
        StartSearch(window, true);
        // Close once a few photos are saved (data.db is there too).
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [this, &window] {
            // dir_.Files() includes data.db, so 4 files means at least 3 photos saved in m.
            if (std::filesystem::exists(dir_.path() / "m") && dir_.Files().size() >= 4) {
                window.close();
            }
        });
        poll->start(5);
    };
    const auto begin = Clock::now();
    EXPECT_EQ(Start(), 0);
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    // The only message is the one that ends the search and announces the download; the close
    // produces none.
    EXPECT_EQ(answerer_->Texts(),
              std::vector<std::string>{"搜索完成！如果你选择了下载相片，程序即将开始下载相片！"});
    const auto files = dir_.Files();
    EXPECT_GE(files.size(), 4u);  // data.db and the photos saved before the close
    // Fewer than 41 files, that is fewer than data.db plus all 40 photos, so the close did cut the
    // download short.
    EXPECT_LT(files.size(), 41u);
    for (const std::string& file : files) {
        if (file == "data.db") {
            continue;
        }
        ASSERT_TRUE(file.starts_with("m/") && file.ends_with(".jpg")) << file;
        // For "m/100.jpg", substr(2, 9 - 6) drops "m/" and ".jpg" and leaves "100". Each file must
        // match the full bytes for its id, so no partly written photo remains.
        const std::string id = file.substr(2, file.size() - 6);
        std::ifstream in(dir_.path() / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes, SlowService::PhotoBytes(id)) << file;
    }
    // The regex object is released once even when the window closes mid-download.
    EXPECT_EQ(released_, 1);
}

}  // namespace
}  // namespace miyoutong
