// miyoutong-cli regions, run as a program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace miyoutong {
namespace {

// Holds a run's exit code, its standard output split into lines, and its standard error as one
// string.
struct CliRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

// Prepends the "regions" subcommand, so each call runs the program as "regions" followed by the
// test's arguments.
CliRun RunCli(const std::vector<std::string>& arguments) {
    std::vector<std::string> args{"regions"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const testing_support::ProgramResult result = testing_support::RunProgram(MIYOUTONG_CLI, args);
    return {result.exitCode, testing_support::Lines(result.out), result.err};
}

// Gives the same fixture paths as the library tests use.
std::string Fixture(const std::string& name) {
    return std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name;
}

// Each start item prints as "1", text, value. Then, for each start item in order, its end list
// prints with the start value as the second field. Start items that share a value print their list
// once each: 7 three times, 0 three times. The abroad list has no "不限" line.
TEST(RegionsCommand, PrintsTheStartListThenEveryEndList) {
    const CliRun run = RunCli({Fixture("edge-ids.db")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> expected = {
        "1\t不限\t-1",
        "1\t甲\t7",
        "1\t乙\t7",
        "1\t丙\t7",
        "1\t丁\t12",
        "1\t戊\t-3",
        "1\t己\t0",
        "1\t庚\t0",
        "1\t辛\t0",
        "1\t海外\t-2",
        "2\t-1\t不限\t-1",
        "2\t-1\t乙负一\t10199002",
        "2\t-1\t丁负一\t10199001",
        "2\t7\t不限\t-1",
        "2\t7\t西七\t500",
        "2\t7\t东七\t10107001",
        "2\t7\t北七\t42",
        "2\t7\t不限\t-1",
        "2\t7\t西七\t500",
        "2\t7\t东七\t10107001",
        "2\t7\t北七\t42",
        "2\t7\t不限\t-1",
        "2\t7\t西七\t500",
        "2\t7\t东七\t10107001",
        "2\t7\t北七\t42",
        "2\t12\t不限\t-1",
        "2\t12\t乙十二\t10112002",
        "2\t12\t丁十二\t10112001",
        "2\t12\t空十二\t0",
        "2\t-3\t不限\t-1",
        "2\t0\t不限\t-1",
        "2\t0\t乙零\t0",
        "2\t0\t丁零\t0",
        "2\t0\t不限\t-1",
        "2\t0\t乙零\t0",
        "2\t0\t丁零\t0",
        "2\t0\t不限\t-1",
        "2\t0\t乙零\t0",
        "2\t0\t丁零\t0",
        "2\t-2\t乙国外\t10200002",
        "2\t-2\t丁国外\t10200001",
    };
    // All 41 lines must match in order, with nothing written to standard error.
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.errors, "");
}

TEST(RegionsCommand, ReadsDataDbBesideItselfByDefault) {
    // Given no file, the program reads data.db beside itself.
    const CliRun run = RunCli({});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // 36 start items; end lists: 不限 alone, 34 regions with 不限 and 466 rows, 18 abroad.
    ASSERT_EQ(run.lines.size(), 36u + 1u + 34u + 466u + 18u);
    EXPECT_EQ(run.lines[0], "1\t不限\t-1");
    EXPECT_EQ(run.lines[35], "1\t海外\t-2");
    EXPECT_EQ(run.lines[36], "2\t-1\t不限\t-1");
    EXPECT_EQ(run.lines[37], "2\t1\t不限\t-1");
    EXPECT_EQ(run.lines[38], "2\t1\t东城区\t10101001");
    EXPECT_EQ(run.lines.back(), "2\t-2\t泰国\t10200018");
}

// A file that cannot be read or checked is a failure (1), not a usage error (2).
TEST(RegionsCommand, UnopenableDatabaseIsOneErrorLineAndExitCode1) {
    // Each bad file must give exit code 1, no standard output, and exactly one error line: the
    // only newline is the final character.
    for (const std::string& file :
         {Fixture("wrong-password.db"), Fixture("truncated.db"), Fixture("missing.db")}) {
        const CliRun run = RunCli({file});
        EXPECT_EQ(run.exitCode, 1) << file;
        EXPECT_TRUE(run.lines.empty()) << file;
        ASSERT_FALSE(run.errors.empty()) << file;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    // Two files count as a usage error and give exit 2.
    EXPECT_EQ(RunCli({Fixture("data.db"), Fixture("edge-ids.db")}).exitCode, 2);
    // The line names the file as given and the reason.
    const struct {
        const char* name;
        const char* reason;
    } reasons[] = {
        {"wrong-password.db", "its database password is not the one this program uses"},
        {"not-a-database.db", "it is not an Access database"},
        {"missing.db", "there is no such file"},
    };
    // The message is the program name, the path exactly as passed, and the reason, separated by ":
    // ".
    for (const auto& c : reasons) {
        EXPECT_EQ(RunCli({Fixture(c.name)}).errors,
                  "miyoutong-cli: " + Fixture(c.name) + ": " + c.reason + "\n");
    }
    // An unknown option is a usage error too, even alongside a valid file.
    EXPECT_EQ(RunCli({"--colour", Fixture("data.db")}).exitCode, 2);
}

}  // namespace
}  // namespace miyoutong
