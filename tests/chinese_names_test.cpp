// Chinese names through the seams of the system the tests run on (on Windows: the UTF-16 command
// line, the wide file APIs, the replace in one step): a saved page named in Chinese given to
// miyoutong-cli as its argument, the region database in a folder named in Chinese given to the
// demo service, and photos saved under folders named in Chinese, by the program's download and by
// the CLI's.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/memory_control_surface.h"
#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "platform/paths.h"
#include "support/http_test_server.h"
#include "support/jpeg_photo.h"
#include "support/made_up_site.h"
#include "support/run_program.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::Lines;
using testing_support::ReadWholeFile;
using testing_support::ShownPath;
using testing_support::TempDirectory;
using testing_support::WriteWholeFile;

TEST(ChineseNames, TheCliParsesASavedPageNamedInChinese) {
    TempDirectory dir;
    const std::filesystem::path folder = dir.path() / FilePath("下载的 页面");
    std::filesystem::create_directories(folder);
    const std::filesystem::path page = folder / FilePath("会员列表 第1页.html");
    std::filesystem::copy_file(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html", page);

    const auto result = testing_support::RunProgram(MIYOUTONG_CLI, {"parse", Utf8Path(page)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out).size(), 20u) << result.out;
    EXPECT_NE(result.out.find("21035317\t小雨\t"), std::string::npos) << result.out;

    // A name that is not there is said back as it was given.
    const std::string missing = Utf8Path(folder / FilePath("没有这页.html"));
    const auto refused = testing_support::RunProgram(MIYOUTONG_CLI, {"parse", missing});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("'" + missing + "'"), std::string::npos) << refused.err;
}

// The portable folder unpacked under a Chinese name: the launcher hands the service that path.
TEST(ChineseNames, TheDemoServiceReadsARegionDatabaseInAFolderNamedInChinese) {
    TempDirectory dir;
    const std::filesystem::path folder = dir.path() / FilePath("觅友通 试用");
    std::filesystem::create_directories(folder);
    const std::filesystem::path database = folder / "data.db";
    std::filesystem::copy_file(MIYOUTONG_DATA_DB, database);

    const auto served = testing_support::RunProgramWith(
        MIYOUTONG_DEMO_SERVICE, {"--port", "0", "--data", Utf8Path(database)}, {}, {},
        std::chrono::seconds(3));
    EXPECT_TRUE(served.stopped) << served.err;
    EXPECT_EQ(served.out.rfind("listening on 127.0.0.1:", 0), 0u) << served.out << served.err;

    // A name that is not there is said back as it was given.
    const std::string missing = Utf8Path(folder / FilePath("没有的.db"));
    const auto refused =
        testing_support::RunProgram(MIYOUTONG_DEMO_SERVICE, {"--port", "0", "--data", missing});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("database " + missing + ": "), std::string::npos) << refused.err;
}

void AddRow(MemoryControlSurface& controls, const std::string& id, const std::string& url) {
    const int row = controls.RowCount();
    controls.InsertRow(row, std::to_string(row));
    controls.SetCellText(row, kColumnMemberId, id);
    controls.SetCellText(row, kColumnPhotoUrl, url);
    controls.SetCellText(row, kColumnDownloadState, Gbk("等待下载"));
}

// The older photo of a member is replaced whole, in one step, and no temporary file stays.
TEST(ChineseNames, PhotosAreSavedUnderAProgramFolderNamedInChinese) {
    testing_support::HttpTestServer server;
    server.server().Get(R"(/photo/(\w+)\.jpg)", [](const httplib::Request& request,
                                                   httplib::Response& response) {
        response.set_content(testing_support::JpegPhoto(request.matches[1].str()), "image/jpeg");
    });
    server.Start();
    TempDirectory dir;
    const std::filesystem::path program = dir.path() / FilePath("觅友通 程序");
    std::filesystem::create_directories(program / "f");
    WriteWholeFile(program / "f" / "102.jpg", "an older photo");

    MemoryControlSurface controls;
    controls.SetProgramDirectory(Utf8Path(program));
    controls.ComboAddItem(Control::组合框_性别, Gbk("请选择"), -1);
    controls.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
    controls.ComboAddItem(Control::组合框_性别, Gbk("女"), 1);
    controls.ComboSelect(Control::组合框_性别, 2);
    SetOptionsLocked(controls, true);
    AddRow(controls, "101", server.Url("/photo/101.jpg"));
    AddRow(controls, "102", server.Url("/photo/102.jpg"));
    DownloadPhotos(controls);

    for (int row = 0; row < 2; ++row) {
        const std::string id = controls.CellText(row, kColumnMemberId);
        EXPECT_EQ(controls.CellText(row, kColumnDownloadState), Gbk("下载完成")) << id;
        EXPECT_EQ(controls.CellText(row, kColumnSavedPath), ShownPath("f/" + id + ".jpg"));
        EXPECT_EQ(ReadWholeFile(program / "f" / (id + ".jpg")), testing_support::JpegPhoto(id));
    }
    EXPECT_EQ(dir.Files(),
              (std::vector<std::string>{"觅友通 程序/f/101.jpg", "觅友通 程序/f/102.jpg"}));
}

TEST(ChineseNames, TheCliDownloadsIntoAFolderNamedInChinese) {
    testing_support::Site site(testing_support::Pages(1));
    TempDirectory dir, io;
    const std::string folder = Utf8Path(dir.path() / FilePath("照片 夹"));
    testing_support::Started started =
        testing_support::Start(io, {"search", "--host", site.Host(), "--gender", "1", "--download",
                                    folder, "--format", "csv", "-q"});
    ASSERT_TRUE(started.child.Started());
    EXPECT_EQ(testing_support::Wait(started.child, testing_support::kBound), 0)
        << ReadWholeFile(started.err);
    const auto lines = Lines(ReadWholeFile(started.out));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_TRUE(lines[1].ends_with(",下载完成," + folder + ShownPath("/f/100.jpg"))) << lines[1];
    EXPECT_EQ(ReadWholeFile(FilePath(folder) / "f" / "100.jpg"), testing_support::PhotoBytes(100));
    EXPECT_EQ(dir.Files().size(), 20u);
}

}  // namespace
}  // namespace miyoutong
