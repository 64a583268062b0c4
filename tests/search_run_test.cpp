/*
 * Tests the search's result-page walk, the click handler and RunSearch against a local HTTP server
 * that stands in for the search service and its photos. SearchRunTest registers one handler whose
 * answer per currentpage comes from FakeService: an error status, a whole override page, or
 * generated member pages. The walk writes rows, captions and messages into an in-memory control
 * surface, which the tests then read back. Cases cover the stop at the no-result page, the 55-page
 * cap, pages missing their markers, unreachable or failing services, photo download, click refusal
 * and stopping a worker thread.
 */
#include "search/search_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "controls/memory_control_surface.h"
#include "controls/option_lock.h"
#include "platform/paths.h"
#include "search/search_worker.h"
#include "support/http_test_server.h"
#include "support/jpeg_photo.h"
#include "support/loopback_listener.h"
#include "support/raw_http_server.h"
#include "support/result_page.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::HttpResponse;
using testing_support::HttpTestServer;
using testing_support::MemberEntry;
using testing_support::RawConnection;
using testing_support::RawHttpServer;

// The fake handler is registered on this path, Prefix builds on it and PageRequests counts hits on
// it, so walked URLs must use exactly this path.
const char kSearchPath[] = "/search/getfastmdata.jsps";

// Serves `fullPages` pages of `perPage` members; the page after them, and every later one,
// holds the no-result text unless `noResultPage` is 0.
struct FakeService {
    // Member ids are page*100+i, so this must stay below 100 for ids to stay unique; at 100, page
    // 1's last id would equal page 2's first, 200.
    int perPage = 2;
    int noResultPage = 0;
    // When set, this replaces the generated page whole, but a non-200 status is still checked
    // first and wins.
    std::function<std::string(int page)> override;
    std::function<int(int page)> status;  // 200 when not set
};

class SearchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler checks the status first, then the override, then the generated page, so a
        // test can combine an error status with generated pages (as in
        // PagesThatFailAreCountedAndTheWalkGoesOn).
        server_.server().Get(
            kSearchPath, [this](const httplib::Request& request, httplib::Response& response) {
                const int page = std::stoi(request.get_param_value("currentpage"));
                if (service_.status && service_.status(page) != 200) {
                    response.status = service_.status(page);
                    response.set_content("busy", "text/plain");
                    return;
                }
                if (service_.override) {
                    response.set_content(service_.override(page), "text/html; charset=gbk");
                    return;
                }
                response.set_content(PageHtml(page), "text/html; charset=gbk");
            });
        // Serves a generated JPEG named by the word after /photo/, so each photo URL that Members
        // builds ("p" + id) resolves on this server.
        server_.server().Get(R"(/photo/(\w+)\.jpg)", [](const httplib::Request& request,
                                                        httplib::Response& response) {
            response.set_content(testing_support::JpegPhoto(request.matches[1].str()),
                                 "image/jpeg");
        });
        server_.Start();
        // Every walk needs the created regex; ASSERT ends SetUp here if creation fails, so no test
        // runs with a broken regex.
        ASSERT_TRUE(regex_.Create());
        // Photos are saved under the temp directory, which lets the download test find them and
        // the failure tests check that nothing was written.
        controls_.SetProgramDirectory(dir_.str());
        // The items carry data -1, 0 and 1; index 0 is the placeholder that
        // ClickWithoutGenderIsRefused selects.
        controls_.ComboAddItem(Control::组合框_性别, Gbk("请选择"), -1);
        controls_.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
        controls_.ComboAddItem(Control::组合框_性别, Gbk("女"), 1);
        // Index 2 carries data 1, which matches the gender=1 in Prefix and in the query RunSearch
        // builds.
        controls_.ComboSelect(Control::组合框_性别, 2);
    }

    // Example with noResultPage 4 and perPage 2: pages 1 to 3 list two members each (6 rows), page
    // 4 holds 400 and 401 plus the no-result text and must add none, and page 5 onwards holds the
    // no-result text alone.
    std::string PageHtml(int page) {
        if (service_.noResultPage != 0 && page >= service_.noResultPage) {
            std::vector<MemberEntry> members;
            if (page == service_.noResultPage) {
                members = Members(page);  // entries on the no-result page are never listed
            }
            return testing_support::ResultPageHtml(members) + testing_support::NoResultPageHtml();
        }
        return testing_support::ResultPageHtml(Members(page));
    }

    std::vector<MemberEntry> Members(int page) {
        std::vector<MemberEntry> members;
        for (int i = 0; i < service_.perPage; ++i) {
            // Page 55 gives ids "5500" and "5501"; the walk test checks the last of these in the
            // last row.
            const std::string id = std::to_string(page * 100 + i);
            members.push_back(
                {id, "会员" + id, "25", "北京", "60", server_.Url("/photo/p" + id + ".jpg")});
        }
        return members;
    }

    std::string Prefix() {
        // The walk appends the page number to this prefix, so it has to end in "currentpage=".
        return server_.Url(std::string(kSearchPath) + "?gender=1&currentpage=");
    }

    // Only search-page hits are counted, so photo fetches do not change the request numbers.
    int PageRequests() { return server_.Hits(kSearchPath); }

    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& message : controls_.Messages()) {
            // Messages are stored in GBK and are converted here so they can be compared with the
            // UTF-8 literals.
            texts.push_back(GbkToUtf8(message.text));
        }
        return texts;
    }

    HttpTestServer server_;
    FakeService service_;
    RegexHolder regex_;
    testing_support::TempDirectory dir_;
    MemoryControlSurface controls_;
};

const char kSearchDone[] = "搜索完成！如果你选择了下载相片，程序即将开始下载相片！";

TEST_F(SearchRunTest, StopsAtTheNoResultPage) {
    struct Case {
        int noResultPage, expectedRequests, expectedRows;
    };
    // noResultPage 1 means one request and no rows; 55 means 55 requests and 54 listed pages times
    // 2, which is 108 rows.
    for (const Case c : {Case{1, 1, 0}, Case{4, 4, 6}, Case{55, 55, 108}}) {
        SCOPED_TRACE(c.noResultPage);
        service_.noResultPage = c.noResultPage;
        // The fixture's server and surface persist across cases, so requests are counted as
        // differences and rows are cleared before each walk.
        const int before = PageRequests();
        controls_.DeleteAllRows();
        WalkResultPages(controls_, regex_, Prefix());
        EXPECT_EQ(PageRequests() - before, c.expectedRequests);
        EXPECT_EQ(controls_.RowCount(), c.expectedRows);
    }
}

TEST_F(SearchRunTest, WalksFiftyFivePagesAndNoMore) {
    // The options are locked first so the final check shows that the walk itself enabled 按钮1
    // again.
    SetOptionsLocked(controls_, true);
    WalkResultPages(controls_, regex_, Prefix());
    // noResultPage is 0, so no page ends the walk; stopping at 55 is the cap alone, and 55 pages
    // of 2 give 110 rows.
    EXPECT_EQ(PageRequests(), 55);
    const auto targets = server_.Targets();
    EXPECT_EQ(targets.back(), std::string(kSearchPath) + "?gender=1&currentpage=55");
    EXPECT_EQ(controls_.RowCount(), 110);
    // Rows are numbered on over the pages; the label counts them all.
    EXPECT_EQ(controls_.CellText(109, kColumnIndex), "109");
    EXPECT_EQ(controls_.CellText(109, kColumnMemberId), "5501");
    // Row 2 is page 2's first member, which shows that pages are appended in order.
    EXPECT_EQ(controls_.CellText(2, kColumnMemberId), "200");
    EXPECT_EQ(controls_.Caption(Control::标签11), Gbk("已搜索到：110个美女"));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kSearchDone});
    EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
}

// Only pages holding both markers in begin-then-end order add rows, so the rows come from pages 1
// and 4 and row 2 is "400". Page 5 ends the walk, which makes 5 requests.
TEST_F(SearchRunTest, PagesWithoutBothMarkersAddNothing) {
    service_.override = [this](int page) -> std::string {
        switch (page) {
            case 1:
                return testing_support::ResultPageHtml(Members(1));
            case 2:  // begin marker only
                return Gbk("<!--会员信息 begin-->") + testing_support::MemberBlockHtml(Members(2));
            case 3:  // end before begin
                return Gbk("<!--会员信息 end-->") + testing_support::MemberBlockHtml(Members(3)) +
                       Gbk("<!--会员信息 begin-->");
            case 4:
                return testing_support::ResultPageHtml(Members(4));
            default:
                return testing_support::NoResultPageHtml();
        }
    };
    WalkResultPages(controls_, regex_, Prefix());
    EXPECT_EQ(PageRequests(), 5);
    ASSERT_EQ(controls_.RowCount(), 4);
    EXPECT_EQ(controls_.CellText(2, kColumnMemberId), "400");
}

// Nothing answering at the address is a failed search, not an empty one, and it is said after
// the first page instead of after 55 time limits: the user hears why and where, the options come
// back and no download starts, whatever the photo box says.
TEST_F(SearchRunTest, NothingAnsweringEndsTheWalkAtItsFirstPage) {
    // The three servers give the three kinds of no answer: a refused connection, a request never
    // answered, and a connection closed with nothing sent.
    testing_support::RefusingPort refusing;
    RawHttpServer silent([](RawConnection& connection) {
        connection.ReadRequest();
        connection.WaitForClientClose(std::chrono::seconds(10));
    });
    RawHttpServer hangsUp([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Close();
    });
    struct Case {
        const char* name;
        std::string site;
        const RawHttpServer* server;  // counts the connections, where there is one
        std::string reason;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(refusing.Port()), nullptr,
         "无法连接到服务器（Couldn't connect to server）"},
        {"silent until the time limit", silent.Url(""), &silent,
         "服务器在时限内没有应答（no data arrived for 300 ms）"},
        {"closed without an answer", hangsUp.Url(""), &hangsUp,
         "连接被服务器断开（Server returned nothing (no headers, no data)）"},
    };
    FetchLimits limits;
    // This shortens the silent case from the shipped stall limit to 300 ms; the expected reason
    // quotes the figure.
    limits.stallTimeoutMs = 300;
    // The photo box is ticked so that the empty folder at the end proves a failed search starts no
    // download.
    controls_.SetChecked(Control::选择框2, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = controls_.Messages().size();
        SetOptionsLocked(controls_, true);
        WalkResultPages(controls_, regex_, c.site + "/s?currentpage=", NeverStop(), limits);
        if (c.server != nullptr) {
            // One connection proves the walk gave up after its first page instead of trying all
            // 55.
            EXPECT_EQ(c.server->ConnectionCount(), 1);
        }
        EXPECT_EQ(controls_.RowCount(), 0);
        const auto messages = controls_.Messages();
        ASSERT_EQ(messages.size(), shown + 1);
        EXPECT_EQ(GbkToUtf8(messages.back().text),
                  "搜索失败：搜索服务没有应答，没有找到任何会员。\n地址：" + c.site + "\n原因：" +
                      c.reason);
        EXPECT_EQ(messages.back().flags, kMessageIconError);
        EXPECT_TRUE(controls_.IsEnabled(Control::组合框_性别));
    }
    EXPECT_TRUE(dir_.Files().empty()) << "no download";
}

// Where the program's folder holds the file that starts the demo service with the window (the
// Windows folder's), a search of the demo's address that nothing answers names that file.
TEST_F(SearchRunTest, NothingAnsweringAtTheDemoAddressNamesTheFileThatStartsIt) {
    testing_support::RefusingPort refusing;
    const std::string port = std::to_string(refusing.Port());
    // This is empty on systems that have no launcher file; then no case expects the launcher line.
    const std::optional<std::string> launcher = DemoLauncherFileName();
    struct Case {
        const char* name;
        std::string host;
        bool launcherThere;
        bool named;  // where the system has such a file
    } cases[] = {
        {"the demo's address", "127.0.0.1", true, true},
        {"the demo's address by name", "localhost", true, true},
        {"no launcher in the folder", "127.0.0.1", false, false},
        {"another address", "127.0.0.2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temp directory persists across cases, so the launcher is written or removed each
        // time to match the case.
        if (launcher && c.launcherThere) {
            std::ofstream(dir_.path() / *launcher) << "launcher";
        } else if (launcher) {
            std::filesystem::remove(dir_.path() / *launcher);
        }
        const std::size_t shown = controls_.Messages().size();
        SetOptionsLocked(controls_, true);
        WalkResultPages(controls_, regex_, "http://" + c.host + ":" + port + "/s?currentpage=");
        const auto messages = controls_.Messages();
        ASSERT_EQ(messages.size(), shown + 1);
        const std::string text = GbkToUtf8(messages.back().text);
        EXPECT_EQ(text.rfind("搜索失败：搜索服务没有应答", 0), 0u) << text;
        const std::string line = launcher
                                     ? "\n演示服务没有运行：请关闭本窗口，双击程序文件夹里的 " +
                                           *launcher + "，它会启动演示服务和本程序。"
                                     : "";
        // The launcher line must end the message exactly when the case names it and a launcher
        // exists.
        EXPECT_EQ(text.ends_with(line) && !line.empty(), c.named && launcher.has_value()) << text;
        EXPECT_EQ(text.find("演示服务") != std::string::npos, c.named && launcher.has_value())
            << text;
    }
}

// A service that answers, if only with errors, is walked to the end; failing every page is still
// a failed search.
TEST_F(SearchRunTest, EveryPageAnsweredWithAnErrorSaysTheSearchFailed) {
    // Every page answers 503, yet the service answered, so the walk still requests all 55 pages
    // before reporting failure.
    service_.status = [](int) { return 503; };
    controls_.SetChecked(Control::选择框2, true);
    SetOptionsLocked(controls_, true);
    WalkResultPages(controls_, regex_, Prefix());
    EXPECT_EQ(PageRequests(), 55);
    const auto messages = controls_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(GbkToUtf8(messages[0].text),
              "搜索失败：55 个结果页都未能取得，没有找到任何会员。\n地址：http://" +
                  server_.HostAndPort() + "\n原因：服务器回答了 HTTP 状态 503");
    EXPECT_EQ(messages[0].flags, kMessageIconError);
    EXPECT_TRUE(controls_.IsEnabled(Control::组合框_性别));
}

// Once the service has answered, a page that gets no answer is counted and the walk goes on.
TEST_F(SearchRunTest, AServiceThatAnsweredOnceIsWalkedPastPagesWithoutAnswer) {
    std::atomic<int> connections{0};
    const std::string page = testing_support::ResultPageHtml(Members(1));
    RawHttpServer firstOnly([&](RawConnection& connection) {
        connection.ReadRequest();
        // The post-increment makes only the first connection see 0; it gets page 1 with 2 members
        // and the other 54 get nothing, so page 2 is the first failure.
        if (connections++ == 0) {
            connection.Send(HttpResponse(200, page));
        }
        connection.Close();
    });
    SetOptionsLocked(controls_, true);
    WalkResultPages(controls_, regex_, firstOnly.Url("/s?currentpage="));
    EXPECT_EQ(connections.load(), 55);
    EXPECT_EQ(controls_.RowCount(), 2);
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(kSearchDone) +
                            "\n有 54 个结果页未能取得（第一个是第 2 页）：连接被服务器断开（Server "
                            "returned nothing (no headers, no data)）");
}

TEST_F(SearchRunTest, PagesThatFailAreCountedAndTheWalkGoesOn) {
    struct Case {
        const char* name;
        std::function<int(int)> status;
        int requests, rows;
        std::string failedLine;  // behind the completion text; empty: no line
    };
    // noResultPage is 4 in each case. With pages 2 and 3 failing, only page 1's 2 rows remain.
    // With pages 1 to 3 failing, page 4 still answers with its no-result text, so the walk ends as
    // done with 0 rows and 3 failures, not as a failed search.
    const Case cases[] = {
        {"every page served", [](int) { return 200; }, 4, 6, ""},
        {"pages 2 and 3 answered 503", [](int page) { return page == 2 || page == 3 ? 503 : 200; },
         4, 2, "\n有 2 个结果页未能取得（第一个是第 2 页）：服务器回答了 HTTP 状态 503"},
        {"only the no-result page served", [](int page) { return page < 4 ? 404 : 200; }, 4, 0,
         "\n有 3 个结果页未能取得（第一个是第 1 页）：服务器回答了 HTTP 状态 404"},
    };
    service_.noResultPage = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.status = c.status;
        controls_.DeleteAllRows();
        const std::size_t shown = controls_.Messages().size();
        const int before = PageRequests();
        SetOptionsLocked(controls_, true);
        WalkResultPages(controls_, regex_, Prefix());
        EXPECT_EQ(PageRequests() - before, c.requests);
        EXPECT_EQ(controls_.RowCount(), c.rows);
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(texts.size(), shown + 1);
        EXPECT_EQ(texts.back(), kSearchDone + c.failedLine);
        EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
    }
}

TEST_F(SearchRunTest, TickedDownloadSavesPhotosAndUnlocksOnlyAtItsEnd) {
    // Pages 1 and 2 give 4 members, and so 4 photos.
    service_.noResultPage = 3;
    controls_.SetChecked(Control::选择框2, true);
    SetOptionsLocked(controls_, true);
    bool unlockedEarly = false;
    // The hook runs whenever the walk or download lets pending events through, and it records
    // whether 按钮1 was enabled at any point before the download ended.
    controls_.SetPendingEventsHook(
        [&] { unlockedEarly = unlockedEarly || controls_.IsEnabled(Control::按钮1); });
    WalkResultPages(controls_, regex_, Prefix());
    EXPECT_FALSE(unlockedEarly);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{kSearchDone, "相片下载完成\n已保存 4 张。\n文件夹：" +
                                                         dir_.str() + kPathSeparator + "f"}));
    ASSERT_EQ(controls_.RowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const std::string id = controls_.CellText(row, kColumnMemberId);
        EXPECT_EQ(controls_.CellText(row, kColumnDownloadState), Gbk("下载完成"));
        EXPECT_EQ(controls_.CellText(row, kColumnSavedPath),
                  testing_support::ShownPath("f/" + id + ".jpg"));
        EXPECT_TRUE(std::filesystem::exists(dir_.path() / "f" / (id + ".jpg")));
    }
    EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
}

TEST_F(SearchRunTest, SecondRunWithoutMembersKeepsTheCountText) {
    // The first run lists 2 members; the second finds none and must leave the earlier count
    // caption unchanged.
    service_.noResultPage = 2;
    WalkResultPages(controls_, regex_, Prefix());
    EXPECT_EQ(controls_.Caption(Control::标签11), Gbk("已搜索到：2个美女"));
    service_.noResultPage = 1;
    controls_.DeleteAllRows();
    WalkResultPages(controls_, regex_, Prefix());
    EXPECT_EQ(controls_.RowCount(), 0);
    EXPECT_EQ(controls_.Caption(Control::标签11), Gbk("已搜索到：2个美女"));
}

TEST_F(SearchRunTest, ClickWithoutGenderIsRefused) {
    // The placeholder item is chosen, so the click must be refused without calling the start
    // callback or clearing the existing row.
    controls_.ComboSelect(Control::组合框_性别, 0);
    controls_.InsertRow(-1, "0");
    bool started = false;
    EXPECT_FALSE(OnSearchClicked(controls_, [&] { return started = true; }));
    EXPECT_FALSE(started);
    EXPECT_EQ(controls_.RowCount(), 1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"请选择性别！"});
    EXPECT_EQ(controls_.Messages()[0].caption, Gbk("提示"));
    EXPECT_EQ(controls_.Messages()[0].flags, kMessageIconInformation);
    EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
}

TEST_F(SearchRunTest, ClickClearsTheListAndLocksBeforeTheWorkerStarts) {
    controls_.InsertRow(-1, "0");
    bool lockedAtStart = false;
    // The callback stands in for the worker start and records the lock state at that moment;
    // returning true reports a successful start.
    EXPECT_TRUE(OnSearchClicked(controls_, [&] {
        lockedAtStart = !controls_.IsEnabled(Control::按钮1);
        return true;
    }));
    EXPECT_TRUE(lockedAtStart);
    EXPECT_EQ(controls_.RowCount(), 0);
}

TEST_F(SearchRunTest, RunSearchAsksForTheChosenCriteria) {
    // Two pages are walked, so exactly two targets are expected, each with the full criteria query
    // and currentpage 1 and 2.
    service_.noResultPage = 2;
    RunSearch(controls_, regex_, NeverStop(), server_.HostAndPort());
    EXPECT_EQ(server_.Targets(),
              (std::vector<std::string>{
                  "/search/getfastmdata.jsps?gender=1&agebegin=-1&ageend=-1&workcitycity=101-1000"
                  "&Marriage=-1&Salary=-1&Education=-1&h1=-1&h2=-1&photo=1&edm=1&currentpage=1",
                  "/search/getfastmdata.jsps?gender=1&agebegin=-1&ageend=-1&workcitycity=101-1000"
                  "&Marriage=-1&Salary=-1&Education=-1&h1=-1&h2=-1&photo=1&edm=1&currentpage=2"}));
    EXPECT_EQ(controls_.RowCount(), 2);
    EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
}

TEST_F(SearchRunTest, StoppingAWorkerEndsTheWalkWithoutMessages) {
    service_.override = [](int) {
        // Each page takes 300 ms to answer, so a Stop that returns within 250 ms cannot have
        // waited for that fetch to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return testing_support::NoResultPageHtml();
    };
    SearchWorker worker;
    worker.Start([&](const StopFlag& stop) { WalkResultPages(controls_, regex_, Prefix(), stop); });
    // The pause gives the worker time to send its first request before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto begin = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
    // A stopped walk shows no completion or failure message.
    EXPECT_TRUE(controls_.Messages().empty());
}

}  // namespace
}  // namespace miyoutong
