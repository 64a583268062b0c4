#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace miyoutong {

namespace {

std::atomic<InterruptHandler> interruptHandler{nullptr};

void OnSignal(int number) {
    if (const InterruptHandler handler = interruptHandler.load(); handler != nullptr) {
        handler(128 + number);
    }
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

bool TerminalTakesLineClear(int fd) {
    return IsTerminal(fd);
}

bool IsTerminal(int fd) {
    return ::isatty(fd) != 0;
}

bool SameTerminal(int first, int second) {
    struct stat a = {}, b = {};
    return IsTerminal(first) && IsTerminal(second) && ::fstat(first, &a) == 0 &&
           ::fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

int TerminalColumns(int fd) {
    winsize size{};
    return IsTerminal(fd) && ::ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool OutputReaderGone(int error) {
    return error == EPIPE;
}

void CatchInterrupts(InterruptHandler handler) {
    interruptHandler.store(handler);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal takes its default course. SA_RESTART: a write to the output
    // must not fail for the signal; the fetches wait in short slices and look at the flag.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace miyoutong
