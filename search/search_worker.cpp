/*
 * Runs one body at a time on a worker thread: Start joins any earlier thread, clears the shared
 * stop flag and hands it to the new body, while Stop and the destructor set the flag and join.
 */
#include "search/search_worker.h"

#include <system_error>

namespace miyoutong {

SearchWorker::~SearchWorker() {
    Stop();
}

bool SearchWorker::Start(std::function<void(const StopFlag&)> body) {
    if (thread_.joinable()) {
        thread_.join();
    }
    stop_ = false;
    try {
        thread_ = std::thread([this, body = std::move(body)] { body(stop_); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SearchWorker::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace miyoutong
