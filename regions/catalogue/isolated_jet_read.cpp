#include "regions/catalogue/isolated_jet_read.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "common/program_directory.h"
#include "common/write_all.h"
#include "regions/jet/jet_table_stream.h"

extern char** environ;

namespace miyoutong {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// The file in an anonymous memory file, to be read from its start: the helper reads exactly the
// bytes whose header was checked here, whatever happens to the file on disk meanwhile.
int FileInMemory(std::span<const unsigned char> file) {
    const int fd = memfd_create("jet-file", MFD_CLOEXEC);
    if (fd >= 0 && (!WriteAll(fd, file.data(), file.size()) || lseek(fd, 0, SEEK_SET) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the helper reading `input` and writing to `output`, its standard error going nowhere
// (libmdb reports there) and no other descriptor of the program open in it; signal handling as
// a fresh process has it. posix_spawn only execs in the new process, so other threads' locks
// never matter there. Nothing when the helper cannot be started.
//
// In a program started without standard descriptors, `input` and `output` may have taken their
// numbers. Standard input, placed first, can only overwrite descriptor 0, and `output` is never 0:
// the read end of its pipe takes the lower number. So none is overwritten before it is placed.
std::optional<pid_t> StartHelper(const std::string& helperPath, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return std::nullopt;
    }
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    bool ready =
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    pid_t helper = -1;
    if (ready) {
        char* const argv[] = {const_cast<char*>(helperPath.c_str()), nullptr};
        ready = posix_spawn(&helper, helperPath.c_str(), &actions, &attributes, argv, environ) == 0;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return ready ? std::optional<pid_t>(helper) : std::nullopt;
}

// Reads the helper's stream until it closes its end, the deadline passes or the stream grows too
// long; false in the last two cases.
bool ReadStream(int in, std::chrono::steady_clock::time_point deadline, std::string& stream) {
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{in, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (stream.size() + static_cast<std::size_t>(got) > kJetMaximumStreamBytes) {
            return false;
        }
        stream.append(buffer, static_cast<std::size_t>(got));
    }
}

// Waits for the helper to end, killing it at the deadline (a helper that closed its stream need
// not have ended). False unless it exited normally with code 0. A helper reaped by someone else
// (SIGCHLD ignored) cannot be asked; then the stream, complete only with its end mark, tells.
bool HelperSucceeded(pid_t helper, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        const pid_t ended = waitpid(helper, &status, WNOHANG);
        if (ended == helper) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (ended < 0 && errno != EINTR) {
            return errno == ECHILD;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(helper, SIGKILL);
            while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10'000));
    }
}

}  // namespace

std::vector<std::string> JetReaderCandidates(const std::string& executableDirectory) {
    return {JoinPath(executableDirectory, kJetReaderFileName), MIYOUTONG_JET_READER_BUILD_PATH};
}

std::optional<std::string> FindJetReader(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<JetTable>> ReadJetTablesIsolated(std::span<const unsigned char> file) {
    const std::optional<std::string> helper =
        FindJetReader(JetReaderCandidates(ExecutableDirectory()));
    if (!helper) {
        return std::nullopt;
    }
    return ReadJetTablesWith(*helper, file);
}

std::optional<std::vector<JetTable>> ReadJetTablesWith(const std::string& helperPath,
                                                       std::span<const unsigned char> file) {
    const auto deadline = std::chrono::steady_clock::now() + kJetReadDeadline;
    Descriptor input(FileInMemory(file));
    int pipeEnds[2];
    if (!input.Valid() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    Descriptor readEnd(pipeEnds[0]);
    Descriptor writeEnd(pipeEnds[1]);
    // A helper that cannot be started is a failed read at once, not at the deadline.
    const std::optional<pid_t> helper = StartHelper(helperPath, input.Get(), writeEnd.Get());
    writeEnd.Reset();
    input.Reset();
    if (!helper) {
        return std::nullopt;
    }
    std::string stream;
    const bool complete = ReadStream(readEnd.Get(), deadline, stream);
    readEnd.Reset();
    const bool succeeded =
        HelperSucceeded(*helper, complete ? deadline : std::chrono::steady_clock::now());
    if (!complete || !succeeded) {
        return std::nullopt;
    }
    return DecodeJetTables(stream);
}

}  // namespace miyoutong
