#pragma once

// The result pages of a walk that could not be fetched: how many, and why the first one failed.
// The window's messages and the command line's report both read it, so they say the same thing.

#include <string>

#include "search/page_walk.h"

namespace miyoutong {

// Why a page was not served as asked, in curl's words or as "HTTP status 503".
std::string FetchFailureCause(const PageFetch& fetch);

class PageFailures {
public:
    // Counts one fetched page; returns whether it failed.
    bool Count(const PageFetch& fetch);

    int Attempted() const { return attempted_; }
    int Failed() const { return failed_; }
    bool AnyFailed() const { return failed_ > 0; }
    // Nothing came back at all: the walk found no one because it reached no one.
    bool AllFailed() const { return attempted_ > 0 && failed_ == attempted_; }
    int FirstFailedPage() const { return firstPage_; }
    const std::string& FirstCause() const { return firstCause_; }

private:
    int attempted_ = 0;
    int failed_ = 0;
    int firstPage_ = 0;
    std::string firstCause_;
};

}  // namespace miyoutong
