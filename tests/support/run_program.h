#pragma once

// Runs a program with the given arguments, standard input and added environment, and collects
// its standard output, standard error and exit code; optionally stops it after a time limit.
// Files in a temporary folder carry the streams, so a large output cannot block the child.

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_directory.h"

namespace miyoutong::testing_support {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
    bool started = false;
    bool stopped = false;  // still running at the end of its time limit, and stopped then
};

// The lines of a program's output, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Starts the program with its standard input, output and error opened on the given files (the
// last two created or emptied), `environment` ("NAME=value" entries, each replacing the test's own
// NAME) added to the test's environment, and SIGPIPE, SIGINT and SIGTERM at their defaults as a
// shell would start it (the test may ignore them); its process ID, or -1 when it could not start.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& in, const std::string& out, const std::string& err,
                          const std::vector<std::string>& environment = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        const std::string name = own.substr(0, own.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&name](const std::string& extra) { return extra.starts_with(name); })) {
            envStrings.push_back(own);
        }
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& text : strings) {
            list.push_back(text.data());
        }
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

// Runs `program` with `input` on standard input and `environment` added as StartProgram does.
// With a time limit, a program still running at its end is stopped and `stopped` is set.
inline ProgramResult RunProgramWith(const std::string& program,
                                    const std::vector<std::string>& args, const std::string& input,
                                    const std::vector<std::string>& environment,
                                    std::optional<std::chrono::milliseconds> timeLimit) {
    TempDirectory dir;
    const std::string in = (dir.path() / "in").string();
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    WriteWholeFile(in, input);

    ProgramResult result;
    const pid_t pid = StartProgram(program, args, in, out, err, environment);
    if (pid < 0) {
        return result;
    }
    result.started = true;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + timeLimit.value_or(std::chrono::hours(24));
    pid_t waited = 0;
    while ((waited = waitpid(pid, &status, timeLimit ? WNOHANG : 0)) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.stopped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!result.stopped && waited == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = ReadWholeFile(out);
    result.err = ReadWholeFile(err);
    return result;
}

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {}) {
    return RunProgramWith(program, args, input, {}, std::nullopt);
}

}  // namespace miyoutong::testing_support
