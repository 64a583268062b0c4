/*
 * Holds the stop flag and the interrupt's exit code as lock-free atomics that the platform's
 * interrupt callback sets.
 */
#include "cli/interrupt.h"

#include <atomic>

#include "platform/console.h"

namespace miyoutong::cli {

namespace {

StopFlag stopFlag{false};
std::atomic<int> interruptExitCode{0};
static_assert(std::atomic<int>::is_always_lock_free && StopFlag::is_always_lock_free);

void OnInterrupt(int exitCode) {
    // The code is stored before the flag, so a thread that sees the flag set reads the code that
    // goes with it.
    interruptExitCode.store(exitCode);
    stopFlag.store(true);
}

}  // namespace

const StopFlag& CatchInterrupts() {
    miyoutong::CatchInterrupts(OnInterrupt);
    return stopFlag;
}

void StopCommand() {
    stopFlag.store(true);
}

int InterruptExitCode() {
    return interruptExitCode.load();
}

}  // namespace miyoutong::cli
