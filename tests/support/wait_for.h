#pragma once

// Polls `condition` until it holds or `bound` has passed; whether it holds at the end. For a test
// that waits on another thread (a server's handler, a child process) without a signal to wait on.

#include <chrono>
#include <functional>
#include <thread>

namespace miyoutong::testing_support {

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace miyoutong::testing_support
