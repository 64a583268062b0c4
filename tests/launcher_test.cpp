// The child-process launcher the tests stand on, with miyoutong-cli and the demo service as the
// children: every argument arrives as it was given (on Windows the command line is one string the
// child splits again), and a child that runs on is waited for with a bound and ended.

#include "support/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace miyoutong {
namespace {

using testing_support::ChildProcess;
using testing_support::RunProgram;

// The CLI names a page it cannot read as it was given: 'NAME'.
TEST(Launcher, EveryArgumentArrivesAsItWasGiven) {
    const std::vector<std::string> names = {
        "plain",       "two words",        "tab\there",      "quote\"inside", "\"quoted\"",
        "ends with\\", "back\\\\slashes",  "back\\\"quote",  "a\\\\\"b c",    "中文 名字.html",
        "semi;colon",  "percent %PATH% ~", "star * and ? q", "apostrophe's",
    };
    for (const std::string& name : names) {
        const auto result = RunProgram(MIYOUTONG_CLI, {"parse", "--", "missing " + name});
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_NE(result.err.find("'missing " + name + "'"), std::string::npos) << name << "\n"
                                                                                << result.err;
    }
}

TEST(Launcher, AChildStillRunningIsWaitedForWithABoundAndEnded) {
    ChildProcess service(MIYOUTONG_DEMO_SERVICE, {"--port", "0", "--data", MIYOUTONG_DATA_DB});
    ASSERT_TRUE(service.Started());
    EXPECT_TRUE(service.ReadLine().starts_with("listening on 127.0.0.1:"));
    EXPECT_EQ(service.WaitFor(std::chrono::milliseconds(200)), std::nullopt);
    EXPECT_EQ(service.Kill(), -1) << "ended from outside, not by itself";
    EXPECT_EQ(service.WaitFor(std::chrono::milliseconds(0)), -1);
}

TEST(Launcher, AProgramThatIsNotThereDoesNotStart) {
    const ChildProcess missing(MIYOUTONG_DATA_DB ".no-such-program", {});
    EXPECT_FALSE(missing.Started());
}

}  // namespace
}  // namespace miyoutong
