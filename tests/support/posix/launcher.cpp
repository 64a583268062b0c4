/*
 * Starts a child process with posix_spawnp and lets a test read its output, wait for it with or
 * without a bound, and signal it. The constructor connects standard input to a file or the null
 * device. Standard output goes to a file or to a pipe whose read end the object keeps, and
 * standard error goes to a file when one is named. The child gets the parent's environment plus
 * the added entries. The methods share process_, output_, reaped_ and exitCode_: once a wait reaps
 * the child, no more signals are sent, and the destructor kills a child that is still unreaped.
 */
#include "support/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace miyoutong::testing_support {

namespace {

// Returns pointers into `strings`, ended by a null pointer as argv and envp require; the strings
// must outlive the list and must not be resized meanwhile.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& text : strings) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

// The parent's environment with `added` replacing the entries of the same names.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        // The name keeps its '=', so an added "LANG=C" replaces "LANG=en_US.UTF-8" but leaves
        // "LANGUAGE=en" alone. An entry with no '=' gives npos + 1 = 0 and an empty name, which
        // every added entry starts with, so it is dropped whenever anything is added.
        const std::string name = own.substr(0, own.find('=') + 1);
        if (std::none_of(added.begin(), added.end(),
                         [&name](const std::string& extra) { return extra.starts_with(name); })) {
            entries.push_back(own);
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return entries;
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t PidOf(std::intptr_t process) {
    return static_cast<pid_t>(process);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildStreams& streams,
                           const std::vector<std::string>& environment) {
    int pipeFds[2] = {-1, -1};
    // A pipe is made only when no output file is named; O_CLOEXEC keeps both ends out of other
    // children, and dup2 onto descriptor 1 gives this child an inheritable copy.
    if (streams.out.empty() && pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    // With readerGone the read end is closed at once, so the child writes into a pipe that has no
    // reader.
    if (streams.readerGone && pipeFds[0] >= 0) {
        close(pipeFds[0]);
        pipeFds[0] = -1;
    }
    constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;
    const char* input = streams.in.empty() ? kNullDevice : streams.in.c_str();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input always comes from a file, the null device when none is given, so the child
    // never reads the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    if (streams.out.empty()) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(), kCreate, 0600);
    }
    if (!streams.err.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(), kCreate, 0600);
    }
    if (!streams.dir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, streams.dir.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // These signals get their default action in the child, so a test process that ignores or
    // handles them does not pass that on; with readerGone, SIGPIPE then ends the child.
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = Environment(environment);
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(envStrings);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end is closed whether or not the spawn succeeded, so reads see end of
    // file once the child's copy is gone.
    if (pipeFds[1] >= 0) {
        close(pipeFds[1]);
    }
    // On failure process_ and output_ are not set, and the read end is closed.
    if (spawned != 0) {
        if (pipeFds[0] >= 0) {
            close(pipeFds[0]);
        }
        return;
    }
    process_ = pid;
    output_ = pipeFds[0] >= 0 ? pipeFds[0] : kNone;
}

ChildProcess::~ChildProcess() {
    // A child still running is killed so it cannot outlive the test; the pipe is closed in either
    // case.
    if (Started() && !reaped_) {
        Kill();
    }
    CloseOutput();
}

void ChildProcess::CloseOutput() {
    if (output_ != kNone) {
        close(static_cast<int>(output_));
        output_ = kNone;
    }
}

// Reads one byte per call so nothing past the line feed is taken from the pipe; end of file or an
// error returns what was read so far, an empty string once output is exhausted.
std::string ChildProcess::ReadLine() {
    std::string line;
    char c = 0;
    while (output_ != kNone) {
        const ssize_t got = read(static_cast<int>(output_), &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1 || c == '\n') {
            break;
        }
        line += c;
    }
    return line;
}

std::string ChildProcess::ReadAll() {
    std::string all;
    char buffer[65536];
    // Stops only at end of file or an error, so this returns after every holder of the write end,
    // normally the exited child, has closed it.
    while (output_ != kNone) {
        const ssize_t got = read(static_cast<int>(output_), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

int ChildProcess::Wait() {
    if (Started() && !reaped_) {
        int status = 0;
        pid_t waited = 0;
        // Retries while a signal interrupts waitpid; any other failure still marks the child
        // reaped, with exit code -1.
        while ((waited = waitpid(PidOf(process_), &status, 0)) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        exitCode_ = waited == PidOf(process_) ? ExitCodeOf(status) : -1;
    }
    return exitCode_;
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds bound) {
    // Polls with WNOHANG every 5 ms; waitpid returning 0 means the child is still running.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (Started() && !reaped_) {
        int status = 0;
        const pid_t waited = waitpid(PidOf(process_), &status, WNOHANG);
        if (waited == PidOf(process_) || (waited < 0 && errno != EINTR)) {
            reaped_ = true;
            exitCode_ = waited == PidOf(process_) ? ExitCodeOf(status) : -1;
            break;
        }
        // On timeout the child stays unreaped, so a later Wait, WaitFor or Kill can still act on
        // it.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitCode_;
}

void ChildProcess::Signal(int signal) {
    if (Started() && !reaped_) {
        // No signal is sent after reaping, since the pid may then belong to another process.
        kill(PidOf(process_), signal);
    }
}

int ChildProcess::Kill() {
    return Stop(SIGKILL);
}

}  // namespace miyoutong::testing_support
