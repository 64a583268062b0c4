// The program's executable as a user starts it: what it does before any window exists.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDirectory;

struct Outcome {
    bool exited = false;  // false: still running when the wait ended, then stopped
    int exitCode = -1;
    std::string err;
};

// Starts the program with `args` and the test's environment plus `extraEnvironment`, waits up
// to `wait` for it to end, and stops it if it has not.
Outcome RunFor(const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnvironment, std::chrono::milliseconds wait) {
    TempDirectory dir;
    const std::string err = (dir.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argStrings{MIYOUTONG_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    Outcome outcome;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, MIYOUTONG_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << MIYOUTONG_PROGRAM;
        return outcome;
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            outcome.err = testing_support::ReadWholeFile(err);
            return outcome;
        }
        std::this_thread::sleep_for(10ms);
    }
    outcome.exited = true;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = testing_support::ReadWholeFile(err);
    return outcome;
}

// Without the converter every Chinese text would show as "?": the program says why on standard
// error and ends at once with a failure code, before any window.
TEST(ProgramExecutable, WithoutAGbkConverterItStopsWithAClearMessage) {
    const Outcome outcome =
        RunFor({}, {"LD_PRELOAD=" MIYOUTONG_NO_CP936_LIBRARY,
                    // An instrumented program wants its sanitizer first among the libraries.
                    "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
               20s);
    ASSERT_TRUE(outcome.exited) << "the program went on without the converter";
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("no converter for code page 936 (GBK)"), std::string::npos)
        << outcome.err;
}

// Qt would act on options of its own; the program hands it none. An unknown platform named on
// the command line would end it at once.
TEST(ProgramExecutable, QtIgnoresTheCommandLine) {
    const Outcome outcome = RunFor({"-platform", "nosuchplatform", "-reverse"}, {}, 4s);
    EXPECT_FALSE(outcome.exited) << "exit code " << outcome.exitCode << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find("nosuchplatform"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace miyoutong
