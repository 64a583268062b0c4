// The program's executable as a user starts it: what it does before any window exists.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/run_program.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::ProgramResult;
using testing_support::RunProgramWith;

// Without the converter every Chinese text would show as "?": the program says why on standard
// error and ends at once with a failure code, before any window.
TEST(ProgramExecutable, WithoutAGbkConverterItStopsWithAClearMessage) {
    // An instrumented program wants its sanitizer first among the libraries.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const ProgramResult outcome =
        RunProgramWith(MIYOUTONG_PROGRAM, {}, {},
                       {"LD_PRELOAD=" MIYOUTONG_NO_CP936_LIBRARY,
                        std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") +
                            ":verify_asan_link_order=0"},
                       20s);
    ASSERT_TRUE(outcome.started);
    ASSERT_FALSE(outcome.stopped) << "the program went on without the converter";
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("no converter for code page 936 (GBK)"), std::string::npos)
        << outcome.err;
}

// Qt would act on options of its own; the program hands it none. An unknown platform named on
// the command line would end it at once.
TEST(ProgramExecutable, QtIgnoresTheCommandLine) {
    const ProgramResult outcome =
        RunProgramWith(MIYOUTONG_PROGRAM, {"-platform", "nosuchplatform", "-reverse"}, {}, {}, 4s);
    ASSERT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.stopped) << "exit code " << outcome.exitCode << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find("nosuchplatform"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace miyoutong
