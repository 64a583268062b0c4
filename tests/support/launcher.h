#pragma once

// Starting another program from a test or a benchmark: the one place that spawns a child, sets
// up its standard streams and environment, and waits for it. The system's half is in posix/ or
// windows/.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/system_names.h"

namespace miyoutong::testing_support {

// Where the child's standard streams come from and go to, e.g. ChildStreams().Err(path). Paths
// are kept in UTF-8, as the program keeps them.
struct ChildStreams {
    std::string in;   // a file to read; empty: the null device
    std::string out;  // a file, created or emptied; empty: a pipe read with ReadLine / ReadAll
    std::string err;  // a file, created or emptied; empty: the parent's own standard error
    std::string dir;  // the folder the child runs in; empty: the parent's (paths above are not
                      // taken from it)
    bool readerGone = false;  // the output pipe's reading end closed before the child starts,
                              // as `| true` does

    ChildStreams& In(const std::filesystem::path& path);
    ChildStreams& Out(const std::filesystem::path& path);
    ChildStreams& Err(const std::filesystem::path& path);
    ChildStreams& Dir(const std::filesystem::path& path);
    ChildStreams& ReaderGone();
};

// A started program, ended at once and reaped when the object goes while it still runs.
class ChildProcess {
public:
    // Starts `program` (a path, or a name looked up in PATH) with `args` (UTF-8), with
    // `environment` ("NAME=value" entries, each replacing the parent's own NAME) added to the
    // parent's environment. On POSIX SIGPIPE, SIGINT and SIGTERM are at their defaults as a shell
    // would start it (the parent may ignore them); on Windows the child has no console window.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildStreams& streams = {},
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_ != kNone; }

    // From the output pipe: the next line without its line feed (empty at the end), or everything
    // up to the end.
    std::string ReadLine();
    std::string ReadAll();
    // Closes the reading end of the output pipe, as a reader that goes away (| head) does.
    void CloseOutput();

    // The exit code once the child has ended; -1 when it did not start or did not exit on its
    // own (a signal, or Kill).
    int Wait();
    // The same, or nothing when it still runs after `bound`.
    std::optional<int> WaitFor(std::chrono::milliseconds bound);
    // Sends `signal` to a child still running. Windows has no signals to send: a program started
    // without a console gets no console event, so every signal ends it as Kill does.
    void Signal(int signal);
    // Sends `signal` and waits for the end.
    int Stop(int signal);
    // Ends the child at once (SIGKILL, TerminateProcess) and waits for the end: -1.
    int Kill();

private:
    static constexpr std::intptr_t kNone = -1;

    // A process id and a file descriptor on POSIX; handles on Windows.
    std::intptr_t process_ = kNone;
    std::intptr_t output_ = kNone;  // read end of the output pipe
    bool reaped_ = false;
    bool killed_ = false;
    int exitCode_ = -1;
};

}  // namespace miyoutong::testing_support
