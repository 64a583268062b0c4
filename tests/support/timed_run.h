/*
 * Starts a program through posix_spawn, with standard input from /dev/null and standard output and
 * error going to files in a temporary directory. It then polls every 10 ms until the program ends
 * or the wait runs out, and kills it then. The files are read into the result only after the child
 * has ended, and the directory is removed when the call returns.
 */
#pragma once

// Runs a program with extra environment variables, waits a limited time for it to end, and stops
// it when it has not; collects its standard output and standard error through files.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_directory.h"

namespace miyoutong::testing_support {

struct TimedRun {
    bool started = false;
    bool exited = false;  // false: still running when the wait ended, then stopped
    int exitCode = -1;    // when it exited normally
    std::string out;
    std::string err;
};

// `extraEnvironment` holds "NAME=value" entries; each replaces the test's own NAME.
inline TimedRun RunWithin(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnvironment,
                          std::chrono::milliseconds wait) {
    TempDirectory dir;
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // argv[0] is the program as given. The pointers stay valid because argStrings is not changed
    // afterwards.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        // The name keeps its '=', so an extra "PATH=/bin" replaces PATH but not PATHS.
        const std::string name = own.substr(0, own.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            replaced = replaced || extra.starts_with(name);
        }
        if (!replaced) {
            envStrings.push_back(own);
        }
    }
    // The extras come last, whether or not the test's own environment had them.
    envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    TimedRun run;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A program that cannot be spawned gives started false and empty output.
        return run;
    }
    run.started = true;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // Setting the status to -1 marks the child as stopped, so it is not reported as
            // exited.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status != -1) {
        run.exited = true;
        // A child ended by a signal counts as exited, with exitCode -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The files are read only after waitpid, when the child has written everything it will.
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    return run;
}

}  // namespace miyoutong::testing_support
