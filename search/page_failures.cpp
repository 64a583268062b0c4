/*
 * Turns a page fetch into a failure cause, in plain words or in GBK, and tallies the pages of a
 * walk, keeping a copy of the first page that failed.
 */
#include "search/page_failures.h"

#include "web/fault_words.h"

namespace miyoutong {

std::string FetchFailureCause(const PageFetch& fetch) {
    // A whole answer, or no failure text, leaves only the status to report: a complete answer with
    // status 503 gives "HTTP status 503".
    if (fetch.complete || fetch.failure.empty()) {
        return "HTTP status " + std::to_string(fetch.status);
    }
    return fetch.failure;
}

std::string FetchFailureCauseGbk(const PageFetch& fetch) {
    if (fetch.complete || fetch.failure.empty()) {
        return FetchFailureGbk(FetchFault::None, fetch.status, {});
    }
    return FetchFailureGbk(fetch.fault, fetch.status, fetch.failure);
}

bool PageFailures::Count(const PageFetch& fetch) {
    ++attempted_;
    if (fetch.Answered()) {
        ++answered_;
    }
    if (!fetch.Failed()) {
        return false;
    }
    // The post-increment means the copy is taken only when no failure had been counted before.
    if (failed_++ == 0) {
        first_ = fetch;
    }
    return true;
}

}  // namespace miyoutong
