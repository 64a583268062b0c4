#include "cli/interrupt.h"

#include <signal.h>

#include <atomic>

namespace miyoutong::cli {

namespace {

StopFlag stopFlag{false};
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free && StopFlag::is_always_lock_free);

void OnSignal(int number) {
    caughtSignal.store(number);
    stopFlag.store(true);
}

}  // namespace

const StopFlag& CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write to the output must not fail for the signal; the fetches wait in short
    // slices and look at the flag after each.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away shows as a failed write, so that the command still ends gently
    // (a photo being saved is finished or removed, never left as a part).
    ::signal(SIGPIPE, SIG_IGN);
    return stopFlag;
}

void StopCommand() {
    stopFlag.store(true);
}

int InterruptExitCode() {
    const int number = caughtSignal.load();
    return number == 0 ? 0 : 128 + number;
}

}  // namespace miyoutong::cli
