#pragma once

// Starting another program from a test or a benchmark: the one place that spawns a child, sets
// up its standard streams and environment, and waits for it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace miyoutong::testing_support {

// Where the child's standard streams come from and go to, e.g. ChildStreams().Err(path).
struct ChildStreams {
    std::string in = "/dev/null";  // a file to read
    std::string out;  // a file, created or emptied; empty: a pipe read with ReadLine / ReadAll
    std::string err;  // a file, created or emptied; empty: the parent's own standard error
    std::string dir;  // the folder the child runs in; empty: the parent's (paths above are not
                      // taken from it)

    ChildStreams& In(std::string path) {
        in = std::move(path);
        return *this;
    }
    ChildStreams& Out(std::string path) {
        out = std::move(path);
        return *this;
    }
    ChildStreams& Err(std::string path) {
        err = std::move(path);
        return *this;
    }
    ChildStreams& Dir(std::string path) {
        dir = std::move(path);
        return *this;
    }
};

// A started program, stopped with SIGKILL and reaped when the object goes while it still runs.
class ChildProcess {
public:
    // Starts `program` (a path, or a name looked up in PATH) with `args`, with `environment`
    // ("NAME=value" entries, each replacing the parent's own NAME) added to the parent's
    // environment, and with SIGPIPE, SIGINT and SIGTERM at their defaults as a shell would start
    // it (the parent may ignore them).
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildStreams& streams = {},
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // From the output pipe: the next line without its line feed (empty at the end), or everything
    // up to the end.
    std::string ReadLine();
    std::string ReadAll();

    // The exit code once the child has ended; -1 when it did not start or did not exit normally.
    int Wait();
    // The same, or nothing when it still runs after `bound`.
    std::optional<int> WaitFor(std::chrono::milliseconds bound);
    // Sends `signal` to a child still running.
    void Signal(int signal);
    // Sends `signal` and waits for the end.
    int Stop(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;  // read end of the output pipe
    bool reaped_ = false;
    int exitCode_ = -1;
};

}  // namespace miyoutong::testing_support
