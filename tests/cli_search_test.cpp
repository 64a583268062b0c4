// miyoutong-cli search, run as a program against the demo service.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/demo_service_suite.h"
#include "support/run_program.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::Lines;
using testing_support::RunProgram;
using testing_support::ShownPath;
using testing_support::TempDirectory;

// The suite gives Host(), the running demo service, and Expected(params), the member count the
// rows are compared with for a set of query parameters.
class CliSearchTest : public testing_support::DemoServiceSuite {};

TEST_F(CliSearchTest, ListsWhatTheServiceShows) {
    struct Case {
        std::vector<std::string> args;
        std::multimap<std::string, std::string> params;
    };
    // Each case pairs CLI arguments with the query parameters they stand for. Start region 19
    // becomes workcitycity 10119000, and a start age above the end age is passed on as given.
    const Case cases[] = {
        {{"--gender", "1", "--agebegin", "20", "--ageend", "30", "--start-region", "19"},
         {{"gender", "1"}, {"agebegin", "20"}, {"ageend", "30"}, {"workcitycity", "10119000"}}},
        {{"--gender=0", "--h1", "180"}, {{"gender", "0"}, {"h1", "180"}}},
        {{"--gender", "1", "--agebegin", "99", "--ageend", "18"},
         {{"gender", "1"}, {"agebegin", "99"}, {"ageend", "18"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"search", "--host", Host()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunProgram(MIYOUTONG_CLI, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto lines = Lines(result.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0],
                  "序号\t会员ID\t昵称\t年龄\t地区\t诚信值\t相片地址\t是否已下载\t保存地址");
        // Rows are capped at 1100, the 55 pages of 20 that a search walks at most; the header line
        // is not counted.
        EXPECT_EQ(lines.size() - 1, std::min<size_t>(Expected(c.params), 1100)) << args[3];
        // Without --download nothing is said of downloads: state and path are empty.
        for (size_t i = 1; i < lines.size(); ++i) {
            // Each row ends with the photo URL and then two empty fields.
            ASSERT_TRUE(lines[i].ends_with(".jpg\t\t")) << lines[i];
        }
        // No progress line when standard error is not a terminal: the summary alone, after a
        // warning when the last page was full.
        EXPECT_EQ(result.err.find('\r'), std::string::npos);
        // A search that reaches the cap adds the warning about a full last page, so standard error
        // holds two lines instead of one.
        ASSERT_EQ(Lines(result.err).size(), Expected(c.params) >= 1100 ? 2u : 1u) << result.err;
        EXPECT_TRUE(result.err.starts_with("miyoutong-cli: ")) << result.err;
        EXPECT_NE(result.err.find(" members"), std::string::npos) << result.err;
    }
}

TEST_F(CliSearchTest, FiftyFivePagesAtMost) {
    const auto result = RunProgram(MIYOUTONG_CLI, {"search", "--host", Host(), "--gender", "0"});
    ASSERT_EQ(result.exitCode, 0);
    // The cap is only exercised if this search has more members than it.
    ASSERT_GT(Expected({{"gender", "0"}}), 1100u);
    // The header plus 1100 rows.
    EXPECT_EQ(Lines(result.out).size(), 1101u);
}

TEST_F(CliSearchTest, DownloadSavesPhotosAsTheWindowDoes) {
    TempDirectory dir;
    const auto result = RunProgram(
        MIYOUTONG_CLI, {"search", "--host", Host(), "--gender", "1", "--start-region", "9",
                        "--ageend", "40", "--download", dir.str(), "--format", "csv"});
    const auto lines = Lines(result.out);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0], "序号,会员ID,昵称,年龄,地区,诚信值,相片地址,是否已下载,保存地址");
    int saved = 0, failed = 0;
    // Every row must either be saved, with a path under the given folder's f/, or be failed, with
    // an empty path. Any other ending fails the test.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.ends_with(".jpg") &&
            line.find(",下载完成," + dir.str() + ShownPath("/f/")) != std::string::npos) {
            ++saved;
        } else if (line.ends_with(",下载失败,")) {
            ++failed;
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(saved + failed, static_cast<int>(lines.size()) - 1);
    // A photo that failed is a failure of the run, said on standard error.
    EXPECT_EQ(result.exitCode, failed > 0 ? 1 : 0) << result.err;
    // One line on standard error for each failed photo, plus the summary.
    EXPECT_EQ(static_cast<int>(Lines(result.err).size()), failed + 1) << result.err;
    // One file for each saved row and nothing else in the folder.
    EXPECT_EQ(dir.Files().size(), static_cast<size_t>(saved));
    for (const std::string& file : dir.Files()) {
        EXPECT_TRUE(file.starts_with("f/")) << file;
    }
}

// The one program runs every command wherever it is installed, alone.
TEST_F(CliSearchTest, RunsFromAFolderOfItsOwn) {
    TempDirectory dir;
    // The binary is copied alone into an empty folder, so any file it needed beside it would be
    // missing.
    const std::filesystem::path alone =
        dir.path() / std::filesystem::path(MIYOUTONG_CLI).filename();
    std::filesystem::copy_file(MIYOUTONG_CLI, alone);
    const auto search =
        RunProgram(alone.string(), {"search", "--host", Host(), "--gender", "1", "--quiet"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_GT(Lines(search.out).size(), 1u);
    const auto fetch = RunProgram(alone.string(), {"fetch", "http://" + Host() + "/home.html"});
    EXPECT_EQ(fetch.exitCode, 0) << fetch.err;
    EXPECT_FALSE(fetch.out.empty());
}

TEST_F(CliSearchTest, BadArguments) {
    // Each case is a usage error: no host, no gender, a gender outside the list, an unknown
    // format, a gender that is no number, an unknown option, or a host without its value.
    const std::vector<std::string> cases[] = {
        {"search"},
        {"search", "--host", Host()},
        {"search", "--host", Host(), "--gender", "2"},
        {"search", "--host", Host(), "--gender", "1", "--format", "xml"},
        {"search", "--host", Host(), "--gender", "x"},
        {"search", "--host", Host(), "--gender", "1", "--bogus", "1"},
        {"search", "--host"},
    };
    for (const auto& args : cases) {
        const auto result = RunProgram(MIYOUTONG_CLI, args);
        // Usage errors exit with 2, say one line on standard error and write no rows.
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace miyoutong
