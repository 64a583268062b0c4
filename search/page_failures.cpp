#include "search/page_failures.h"

namespace miyoutong {

std::string FetchFailureCause(const PageFetch& fetch) {
    if (fetch.complete || fetch.failure.empty()) {
        return "HTTP status " + std::to_string(fetch.status);
    }
    return fetch.failure;
}

bool PageFailures::Count(const PageFetch& fetch) {
    ++attempted_;
    if (!fetch.Failed()) {
        return false;
    }
    if (failed_++ == 0) {
        firstPage_ = fetch.page;
        firstCause_ = FetchFailureCause(fetch);
    }
    return true;
}

}  // namespace miyoutong
