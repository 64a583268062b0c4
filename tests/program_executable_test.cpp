// The program's executable as a user starts it: what it does before any window exists.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/timed_run.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::RunWithin;
using testing_support::TimedRun;

// Without the converter every Chinese text would show as "?": the program says why on standard
// error and ends at once with a failure code, before any window.
TEST(ProgramExecutable, WithoutAGbkConverterItStopsWithAClearMessage) {
    // An instrumented program wants its sanitizer first among the libraries.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const TimedRun outcome =
        RunWithin(MIYOUTONG_PROGRAM, {},
                  {"LD_PRELOAD=" MIYOUTONG_NO_CP936_LIBRARY, std::string("ASAN_OPTIONS=") +
                                                                 (asanOptions ? asanOptions : "") +
                                                                 ":verify_asan_link_order=0"},
                  20s);
    ASSERT_TRUE(outcome.started);
    ASSERT_TRUE(outcome.exited) << "the program went on without the converter";
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("no converter for code page 936 (GBK)"), std::string::npos)
        << outcome.err;
}

// Qt would act on options of its own; the program hands it none. An unknown platform named on
// the command line would end it at once.
TEST(ProgramExecutable, QtIgnoresTheCommandLine) {
    const TimedRun outcome =
        RunWithin(MIYOUTONG_PROGRAM, {"-platform", "nosuchplatform", "-reverse"}, {}, 4s);
    ASSERT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.exited) << "exit code " << outcome.exitCode << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find("nosuchplatform"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace miyoutong
