/*
 * Runs DownloadPhotos end to end against a local HTTP test server, an in-memory control surface
 * and a temporary program folder. The server serves generated JPEGs and deliberate failures. SetUp
 * registers the routes, starts the server, points the surface at the temporary folder, selects the
 * third gender entry and locks the options, so each test only adds rows and calls DownloadPhotos.
 * Assertions read back the row cells, the files on disk, the server's hit count and the single
 * closing message. The last three tests call SaveFileAtomically and ReadWholeFile directly.
 */
#include "photos/photo_download.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "controls/memory_control_surface.h"
#include "controls/option_lock.h"
#include "photos/photo_store.h"
#include "platform/paths.h"
#include "support/http_test_server.h"
#include "support/jpeg_photo.h"
#include "support/loopback_listener.h"
#include "support/raw_http_server.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::HttpTestServer;
using testing_support::TempDirectory;

// The tests compare a saved file with a second call for the same tag, so they rely on the bytes
// depending only on the tag.
std::string Photo(const std::string& tag) {
    return testing_support::JpegPhoto(tag);
}

// Reads in binary mode, so the bytes come back exactly as written. A missing file gives a failed
// stream and so an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PhotoDownloadTest : public ::testing::Test {
protected:
    // Fills the combo with three entries at indices 0 to 2 and selects index 2. The file-name
    // rules map index 2 to the folder "f", which is why Folder() always ends in "f".
    static void SelectWomen(MemoryControlSurface& controls) {
        controls.ComboAddItem(Control::组合框_性别, Gbk("请选择"), -1);
        controls.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
        controls.ComboAddItem(Control::组合框_性别, Gbk("女"), 1);
        controls.ComboSelect(Control::组合框_性别, 2);
    }

    void SetUp() override {
        auto& s = server_.server();
        // The captured word becomes the photo's tag, so /photo/a101.jpg serves Photo("a101").
        s.Get(R"(/photo/(\w+)\.jpg)",
              [](const httplib::Request& request, httplib::Response& response) {
                  response.set_content(Photo(request.matches[1].str()), "image/jpeg");
              });
        // A 404 with a body, so a failure cannot rest on the body being empty.
        s.Get("/missing.jpg", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/html");
        });
        // Status 200 with an empty body: a fetch that succeeds but brings no bytes.
        s.Get("/empty.jpg", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "image/jpeg");
        });
        // Answered with 200, but no photo: an error page, a picture cut short.
        s.Get("/error-page.jpg", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>503 Service Unavailable</body></html>", "text/html");
        });
        // Whole pictures at the edge of the success statuses: 299 is one, 300 is not.
        for (const int status : {299, 300}) {
            s.Get("/status" + std::to_string(status) + ".jpg",
                  [status](const httplib::Request&, httplib::Response& response) {
                      response.status = status;
                      response.set_content(Photo("status"), "image/jpeg");
                  });
        }
        // A whole JPEG with its last 40 bytes dropped, still answered with 200, so only the
        // content shows that it was cut short.
        s.Get("/cut.jpg", [](const httplib::Request&, httplib::Response& response) {
            const std::string photo = Photo("cut");
            response.set_content(photo.substr(0, photo.size() - 40), "image/jpeg");
        });
        // The server must be listening before any test builds URLs with server_.Url or counts
        // hits.
        server_.Start();
        controls_.SetProgramDirectory(dir_.str());
        SelectWomen(controls_);
        // The options start locked as during a real download, so ExpectClosedWith can prove that
        // DownloadPhotos enables them again.
        SetOptionsLocked(controls_, true);
    }

    // Appends after the last row; the row's number becomes its first cell, and the state starts at
    // the waiting text that ExpectRowsLeftWaiting checks for.
    void AddRow(const std::string& id, const std::string& photoUrl) {
        const int row = controls_.RowCount();
        controls_.InsertRow(row, std::to_string(row));
        controls_.SetCellText(row, kColumnMemberId, id);
        controls_.SetCellText(row, kColumnPhotoUrl, photoUrl);
        controls_.SetCellText(row, kColumnDownloadState, Gbk("等待下载"));
    }

    // Joined with the platform separator because the message shows the folder in the platform's
    // own form.
    std::string Folder() const { return dir_.str() + kPathSeparator + "f"; }

    // The closing message (text and icon), and the options unlocked.
    void ExpectClosedWith(const std::string& text, int icon) {
        const auto messages = controls_.Messages();
        // Exactly one message: a finished download shows a single summary, never one per row.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(GbkToUtf8(messages[0].text), text);
        EXPECT_EQ(messages[0].caption, Gbk("提示"));
        EXPECT_EQ(messages[0].flags, icon);
        EXPECT_TRUE(controls_.IsEnabled(Control::按钮1));
        EXPECT_TRUE(controls_.IsEnabled(Control::组合框_性别));
    }

    // Every photo saved: the system's text first, then how many and where.
    void ExpectFinished(int saved) {
        ExpectClosedWith(
            "相片下载完成\n已保存 " + std::to_string(saved) + " 张。\n文件夹：" + Folder(),
            kMessageIconInformation);
    }

    // The download ended early: the photos before the fault are whole, the rows after it keep
    // their state.
    void ExpectRowsLeftWaiting(int from) {
        // Rows from `from` to the end must keep the waiting text and an empty saved-path cell.
        for (int row = from; row < controls_.RowCount(); ++row) {
            EXPECT_EQ(controls_.CellText(row, kColumnDownloadState), Gbk("等待下载")) << row;
            EXPECT_EQ(controls_.CellText(row, kColumnSavedPath), "") << row;
        }
    }

    // Members are destroyed in reverse order, so the control surface and the folder go before the
    // server stops.
    HttpTestServer server_;
    TempDirectory dir_;
    MemoryControlSurface controls_;
};

TEST_F(PhotoDownloadTest, SavesEveryPhotoIntoTheGendersFolder) {
    // Index 1 saves into "m" and index 2 into "f". The rows are cleared between passes but the
    // files stay, so the final listing holds both folders.
    for (int gender : {1, 2}) {
        controls_.DeleteAllRows();
        controls_.ComboSelect(Control::组合框_性别, gender);
        AddRow("101", server_.Url("/photo/a101.jpg"));
        AddRow("102", server_.Url("/photo/a102.jpg"));
        DownloadPhotos(controls_);
        const std::string folder = gender == 1 ? "m" : "f";
        for (int row = 0; row < 2; ++row) {
            const std::string id = controls_.CellText(row, kColumnMemberId);
            EXPECT_EQ(controls_.CellText(row, kColumnSavedPath),
                      testing_support::ShownPath(folder + "/" + id + ".jpg"));
            EXPECT_EQ(controls_.CellText(row, kColumnDownloadState), Gbk("下载完成"));
            EXPECT_EQ(FileText(dir_.path() / folder / (id + ".jpg")), Photo("a" + id));
        }
    }
    // Four files, two per folder: each pass saved its two rows and nothing else.
    EXPECT_EQ(dir_.Files(),
              (std::vector<std::string>{"f/101.jpg", "f/102.jpg", "m/101.jpg", "m/102.jpg"}));
}

// Each failing row gets an "old photo" file at its target first. After the download that file must
// still read "old photo", so a failed fetch never overwrites a saved photo. The "fresh" row shows
// that a good fetch does overwrite it.
TEST_F(PhotoDownloadTest, FailedFetchesAreMarkedAndNeverDestroyASavedPhoto) {
    // A port with no listener, so the fetch is refused.
    const int deadPort = testing_support::UnusedPort();
    struct Case {
        std::string id, url;
    };
    // Seven failures: a 404, an empty body, an error page under 200, a cut JPEG, status 300, a
    // refused connection and an empty URL.
    const Case failures[] = {
        {"404", server_.Url("/missing.jpg")},
        {"empty", server_.Url("/empty.jpg")},
        {"errorpage", server_.Url("/error-page.jpg")},
        {"cut", server_.Url("/cut.jpg")},
        {"status300", server_.Url("/status300.jpg")},
        {"refused", "http://127.0.0.1:" + std::to_string(deadPort) + "/x.jpg"},
        {"nourl", ""},
    };
    // The folder must exist before the old files can be seeded in it.
    std::filesystem::create_directories(dir_.path() / "f");
    for (const Case& c : failures) {
        std::ofstream(dir_.path() / "f" / (c.id + ".jpg")) << "old photo";
        AddRow(c.id, c.url);
    }
    AddRow("fresh", server_.Url("/photo/new.jpg"));
    std::ofstream(dir_.path() / "f" / "fresh.jpg") << "old photo";
    // 299 is the highest status still counted as success, paired with status300 above.
    AddRow("status299", server_.Url("/status299.jpg"));

    DownloadPhotos(controls_);

    // Rows 0 to 6 are the failures, row 7 is "fresh" and row 8 is status299.
    const int failed = static_cast<int>(std::size(failures));
    for (int row = 0; row < failed; ++row) {
        const std::string id = controls_.CellText(row, kColumnMemberId);
        EXPECT_EQ(controls_.CellText(row, kColumnDownloadState), Gbk("下载失败")) << id;
        EXPECT_EQ(controls_.CellText(row, kColumnSavedPath), "") << id;
        EXPECT_EQ(FileText(dir_.path() / "f" / (id + ".jpg")), "old photo") << id;
    }
    // A successful fetch replaces the old file.
    EXPECT_EQ(FileText(dir_.path() / "f" / "fresh.jpg"), Photo("new"));
    EXPECT_EQ(controls_.CellText(failed, kColumnDownloadState), Gbk("下载完成"));
    EXPECT_EQ(controls_.CellText(failed + 1, kColumnDownloadState), Gbk("下载完成"));
    EXPECT_EQ(FileText(dir_.path() / "f" / "status299.jpg"), Photo("status"));
    // Seven seeded files, plus fresh.jpg and status299.jpg, make nine. A leftover temporary file
    // would make ten.
    EXPECT_EQ(dir_.Files().size(), std::size(failures) + 2) << "no temporary file is left behind";
    // Two unanswered in a row (refused, no address) do not end the download; the first reason
    // is the first row's.
    ExpectClosedWith(
        "相片下载完成，但有 7 张相片未能下载。\n已保存 2 张，未能下载 7 张。\n文件夹：" + Folder() +
            "\n第一个原因：服务器回答了 HTTP 状态 404",
        kMessageIconWarning);
}

// Ids with path separators, "..", an empty string, an embedded NUL, a newline, and 300 characters
// (over the 200 limit in the file-name test). Each must fail before any request, so the hit count
// stays at zero.
TEST_F(PhotoDownloadTest, UnsafeMemberIdsWriteNothing) {
    const std::string ids[] = {
        "../../x", "..\\x", "a/b", "", std::string("a\0b", 3), "a\nb", std::string(300, '9')};
    for (const std::string& id : ids) {
        AddRow(id, server_.Url("/photo/evil.jpg"));
    }
    DownloadPhotos(controls_);
    for (int row = 0; row < controls_.RowCount(); ++row) {
        EXPECT_EQ(controls_.CellText(row, kColumnDownloadState), Gbk("下载失败")) << row;
        EXPECT_EQ(controls_.CellText(row, kColumnSavedPath), "") << row;
    }
    EXPECT_TRUE(dir_.Files().empty());
    EXPECT_EQ(server_.TotalHits(), 0);
    // Nothing saved: the error icon and the "failed" headline, with the reason taken from the
    // first row.
    ExpectClosedWith(
        "相片下载失败：没有一张相片保存下来。\n已保存 0 张，未能下载 7 张。\n文件夹：" + Folder() +
            "\n第一个原因：会员ID不能用作文件名",
        kMessageIconError);
}

TEST_F(PhotoDownloadTest, MissingFoldersAreCreated) {
    // The "f" folder is absent before the download, so the download itself must create it.
    ASSERT_FALSE(std::filesystem::exists(dir_.path() / "f"));
    AddRow("7", server_.Url("/photo/x7.jpg"));
    DownloadPhotos(controls_);
    EXPECT_EQ(FileText(dir_.path() / "f" / "7.jpg"), Photo("x7"));
}

// A folder that takes no photo fails every save alike: the download ends at the first one and
// says where and why, instead of walking on and calling it done.
TEST_F(PhotoDownloadTest, FolderThatTakesNoPhotoEndsTheDownloadAtTheFirstPhoto) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& programFolder)> spoil;
        std::string programFolder;  // below the test's folder
    } cases[] = {
        {"a file where the photo folder should be",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder);
             // "f" is a plain file, so the photo folder cannot be created under it.
             std::ofstream(folder / "f") << "not a folder";
         },
         "program"},
        {"the program folder below a file",
         [](const std::filesystem::path& folder) {
             // The program folder's parent "file" is a plain file, so nothing below it can be
             // created.
             std::ofstream(folder.parent_path()) << "not a folder";
         },
         "file/program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::filesystem::path programFolder = dir.path() / c.programFolder;
        c.spoil(programFolder);
        MemoryControlSurface controls;
        controls.SetProgramDirectory(Utf8Path(programFolder));
        SelectWomen(controls);
        SetOptionsLocked(controls, true);
        // Four rows, all of them fetchable; only the save can fail.
        for (int row = 0; row < 4; ++row) {
            controls.InsertRow(row, std::to_string(row));
            controls.SetCellText(row, kColumnMemberId, std::to_string(row));
            controls.SetCellText(row, kColumnPhotoUrl, server_.Url("/photo/p.jpg"));
            controls.SetCellText(row, kColumnDownloadState, Gbk("等待下载"));
        }
        // The fixture's server is shared by both cases, so hits are counted from this point.
        const int hitsBefore = server_.TotalHits();

        DownloadPhotos(controls);

        // One request: the first photo was fetched, its save failed, and the download stopped
        // before row 1.
        EXPECT_EQ(server_.TotalHits() - hitsBefore, 1) << "no photo fetched after the fault";
        EXPECT_EQ(controls.CellText(0, kColumnDownloadState), Gbk("下载失败"));
        for (int row = 1; row < 4; ++row) {
            EXPECT_EQ(controls.CellText(row, kColumnDownloadState), Gbk("等待下载")) << row;
        }
        const auto messages = controls.Messages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string text = GbkToUtf8(messages[0].text);
        const std::string folder = Utf8Path(programFolder) + kPathSeparator + "f";
        // rfind(prefix, 0) can only match at position 0, so comparing it with 0 tests that the
        // text starts with the prefix.
        EXPECT_EQ(
            text.rfind("相片下载中止：相片无法保存到文件夹里。\n已保存 0 张，未能下载 1 张，还有 "
                       "3 张没有下载。\n文件夹：" +
                           folder + "\n原因：无法",
                       0),
            0u)
            << text;
        // The message must also say what to do, which the test checks by the mention of "Program
        // Files".
        EXPECT_NE(text.find("Program Files"), std::string::npos) << "what to do about it";
        EXPECT_EQ(messages[0].flags, kMessageIconError);
        EXPECT_TRUE(controls.IsEnabled(Control::按钮1));
    }
}

// Requests that get no answer at all, several in a row, mean the service has gone: the download
// ends there. Rows: s = a photo served, x = refused, n = no answer until the time limit, 4 = 404.
TEST_F(PhotoDownloadTest, UnansweredPhotosInARowEndTheDownload) {
    // Rows of kind 'x' point at a port that refuses connections.
    testing_support::RefusingPort refusing;
    // Reads the request and then holds the connection open for up to 10 s without answering, so
    // the client's stall limit fires first.
    testing_support::RawHttpServer silent([](testing_support::RawConnection& connection) {
        connection.ReadRequest();
        connection.WaitForClientClose(std::chrono::seconds(10));
    });
    struct Case {
        std::string rows;
        int attempted;  // rows with a photo fetched before the end
        std::string headline;
        std::string reason;
    } cases[] = {
        {"ssxxxs", 5, "相片下载中止：连续 3 张相片都没有得到服务器的应答。",
         "原因：无法连接到服务器（Couldn't connect to server）"},
        {"snxnss", 4, "相片下载中止：连续 3 张相片都没有得到服务器的应答。",
         "原因：服务器在时限内没有应答（no data arrived for 300 ms）"},
        {"xnnn", 3, "相片下载中止：连续 3 张相片都没有得到服务器的应答。",
         "原因：服务器在时限内没有应答（no data arrived for 300 ms）"},
        // An answer between them, even an error, shows someone is there.
        {"xx4xxs", 6, "相片下载完成，但有 5 张相片未能下载。",
         "第一个原因：无法连接到服务器（Couldn't connect to server）"},
    };
    FetchLimits limits;
    // 300 ms instead of the default, so each silent row fails quickly; the expected reason quotes
    // the same 300 ms.
    limits.stallTimeoutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        TempDirectory dir;
        MemoryControlSurface controls;
        controls.SetProgramDirectory(dir.str());
        SelectWomen(controls);
        SetOptionsLocked(controls, true);
        for (int row = 0; row < static_cast<int>(c.rows.size()); ++row) {
            const char kind = c.rows[static_cast<std::size_t>(row)];
            // 's' is a served photo, 'x' a refused port, 'n' the silent server, and anything else
            // the 404 route.
            const std::string url =
                kind == 's'   ? server_.Url("/photo/p" + std::to_string(row) + ".jpg")
                : kind == 'x' ? "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/p.jpg"
                : kind == 'n' ? silent.Url("/p.jpg")
                              : server_.Url("/missing.jpg");
            controls.InsertRow(row, std::to_string(row));
            controls.SetCellText(row, kColumnMemberId, std::to_string(row));
            controls.SetCellText(row, kColumnPhotoUrl, url);
            controls.SetCellText(row, kColumnDownloadState, Gbk("等待下载"));
        }

        DownloadPhotos(controls, NeverStop(), limits);

        int saved = 0;
        for (int row = 0; row < static_cast<int>(c.rows.size()); ++row) {
            const char kind = c.rows[static_cast<std::size_t>(row)];
            const std::string state = GbkToUtf8(controls.CellText(row, kColumnDownloadState));
            // Rows at or past `attempted` were never reached and keep the waiting text.
            if (row >= c.attempted) {
                EXPECT_EQ(state, "等待下载") << row;
            } else if (kind == 's') {
                EXPECT_EQ(state, "下载完成") << row;
                EXPECT_EQ(FileText(dir.path() / "f" / (std::to_string(row) + ".jpg")),
                          Photo("p" + std::to_string(row)));
                ++saved;
            } else {
                EXPECT_EQ(state, "下载失败") << row;
            }
        }
        const auto messages = controls.Messages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string text = GbkToUtf8(messages[0].text);
        EXPECT_EQ(text.rfind(c.headline + "\n已保存 " + std::to_string(saved) + " 张", 0), 0u)
            << text;
        EXPECT_NE(text.find("\n" + c.reason), std::string::npos) << text;
        // The warning icon when every row was tried, the error icon when the download ended early;
        // in these cases only "xx4xxs" reaches every row.
        EXPECT_EQ(messages[0].flags, static_cast<int>(c.rows.size()) == c.attempted
                                         ? kMessageIconWarning
                                         : kMessageIconError);
        EXPECT_TRUE(controls.IsEnabled(Control::按钮1));
    }
}

// With no rows there are no requests, but the user still gets the finished message with 0 saved
// and the options unlocked.
TEST_F(PhotoDownloadTest, EmptyListStillTellsTheUserAndUnlocks) {
    DownloadPhotos(controls_);
    EXPECT_EQ(server_.TotalHits(), 0);
    ExpectFinished(0);
}

// Six rows give six requests and six files: no row is fetched twice.
TEST_F(PhotoDownloadTest, KRowsMakeKFetchesAndOneMessage) {
    for (int i = 0; i < 6; ++i) {
        AddRow(std::to_string(500 + i), server_.Url("/photo/p" + std::to_string(i) + ".jpg"));
    }
    DownloadPhotos(controls_);
    EXPECT_EQ(server_.TotalHits(), 6);
    EXPECT_EQ(dir_.Files().size(), 6u);
    ExpectFinished(6);
}

// A stopped download shows no message and leaves the options locked.
TEST_F(PhotoDownloadTest, StopEndsTheDownloadSilently) {
    for (int i = 0; i < 5; ++i) {
        AddRow(std::to_string(i), server_.Url("/photo/p" + std::to_string(i) + ".jpg"));
    }
    StopFlag stop{false};
    // The second row's fetch finds the flag set.
    int calls = 0;
    // The hook runs when the download lets pending events through, and the first call sets the
    // stop flag.
    controls_.SetPendingEventsHook([&] {
        if (++calls == 1) {
            stop = true;
        }
    });
    DownloadPhotos(controls_, stop);
    // At most one file, since the first row may or may not be saved before the first hook call.
    EXPECT_LE(dir_.Files().size(), 1u);
    EXPECT_TRUE(controls_.Messages().empty());
    EXPECT_FALSE(controls_.IsEnabled(Control::按钮1));
}

// A photo saved before the stop keeps its row's marks; the download goes no further.
TEST_F(PhotoDownloadTest, StopAfterASavedPhotoStillMarksItsRow) {
    for (int i = 0; i < 3; ++i) {
        AddRow(std::to_string(i), server_.Url("/photo/p" + std::to_string(i) + ".jpg"));
    }
    StopFlag stop{false};
    // Stops as soon as the first photo exists on disk.
    controls_.SetPendingEventsHook([&] {
        if (!dir_.Files().empty()) {
            stop = true;
        }
    });
    DownloadPhotos(controls_, stop);
    EXPECT_EQ(dir_.Files(), std::vector<std::string>{"f/0.jpg"});
    // One request: the stop came before row 1 was fetched.
    EXPECT_EQ(server_.TotalHits(), 1);
    EXPECT_EQ(controls_.CellText(0, kColumnDownloadState), Gbk("下载完成"));
    EXPECT_EQ(controls_.CellText(0, kColumnSavedPath), testing_support::ShownPath("f/0.jpg"));
    EXPECT_EQ(controls_.CellText(1, kColumnDownloadState), Gbk("等待下载"));
    EXPECT_TRUE(controls_.Messages().empty());
    EXPECT_FALSE(controls_.IsEnabled(Control::按钮1));
}

// The second save replaces the first file completely, and a missing file reads back as empty
// bytes.
TEST(PhotoStore, SaveReplacesWholeAndReadGivesItBack) {
    TempDirectory dir;
    const std::string path = (dir.path() / "sub" / "a.jpg").string();
    // The missing "sub" folder is created by the save.
    ASSERT_TRUE(SaveFileAtomically(path, Bytes{1, 2, 3}));
    ASSERT_TRUE(SaveFileAtomically(path, Bytes{9}));
    EXPECT_EQ(ReadWholeFile(path), Bytes{9});
    EXPECT_EQ(ReadWholeFile((dir.path() / "none").string()), Bytes{});
    // A target that is a directory cannot be replaced: false, and the directory stays.
    std::filesystem::create_directories(dir.path() / "d");
    EXPECT_FALSE(SaveFileAtomically((dir.path() / "d").string(), Bytes{1}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "d"));
    // Only the real file remains: the failed save into "d" left no temporary file.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sub/a.jpg"}));
}

TEST(PhotoStore, WhatCannotBeReadGivesEmptyBytes) {
    TempDirectory dir;
    const auto plain = dir.path() / "plain.jpg";
    std::ofstream(plain) << "photo";
    // A directory named like a photo, so reading that path finds a folder.
    std::filesystem::create_directories(dir.path() / "m" / "7.jpg");
    // A saved photo's path that is now a folder, a missing file.
    for (const auto& path : {dir.path() / "m" / "7.jpg", dir.path() / "none.jpg"}) {
        EXPECT_EQ(ReadWholeFile(Utf8Path(path)), Bytes{}) << path;
    }
    EXPECT_EQ(ReadWholeFile(Utf8Path(plain)), ToBytes("photo"));
}

// A run killed mid-write leaves the photo's temporary file; the next save of that photo
// replaces it and leaves only the photo.
TEST(PhotoStore, TemporaryFileIsNamedAfterThePhotoAndReplacedByTheNextSave) {
    // The temporary name is "." + the photo's name + ".part", in the same folder as the photo.
    TempDirectory dir;
    std::filesystem::create_directories(dir.path() / "f");
    // Leftovers from cut writes, one for photo 12 and one for photo 13.
    std::ofstream(dir.path() / "f" / ".12.jpg.part") << "cut sho";
    std::ofstream(dir.path() / "f" / ".13.jpg.part") << "cut";
    ASSERT_TRUE(SaveFileAtomically((dir.path() / "f" / "12.jpg").string(), ToBytes("whole")));
    EXPECT_EQ(FileText(dir.path() / "f" / "12.jpg"), "whole");
    // Another photo's leftover belongs to that photo's next save.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"f/.13.jpg.part", "f/12.jpg"}));
}

}  // namespace
}  // namespace miyoutong
