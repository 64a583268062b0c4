// The program's executable as a user starts it: what it does before any window exists.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/run_program.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::ProgramResult;
using testing_support::RunProgramWith;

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
