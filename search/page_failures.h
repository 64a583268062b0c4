#pragma once

// The result pages of a walk that could not be fetched: how many, and why the first one failed.
// The window's messages and the command line's report both read it, so they say the same thing,
// and both end the walk by the same rule when nothing answers at the address.

#include <string>

#include "search/page_walk.h"

namespace miyoutong {

// Why a page was not served as asked, in curl's words or as "HTTP status 503".
std::string FetchFailureCause(const PageFetch& fetch);

// The same in the window's words (GBK).
std::string FetchFailureCauseGbk(const PageFetch& fetch);

class PageFailures {
public:
    // Counts one fetched page; returns whether it failed.
    bool Count(const PageFetch& fetch);

    int Attempted() const { return attempted_; }
    int Failed() const { return failed_; }
    bool AnyFailed() const { return failed_ > 0; }
    // Nothing came back at all: the walk found no one because it reached no one.
    bool AllFailed() const { return attempted_ > 0 && failed_ == attempted_; }
    // No page has had an HTTP answer: refused, unresolved, or silent until the time limit. The
    // walk ends here; waiting the limit out on 54 more pages would only keep the user waiting.
    // A service that has answered once is walked on past a page that fails.
    bool NothingAnswers() const { return attempted_ > 0 && answered_ == 0; }
    int FirstFailedPage() const { return first_.page; }
    std::string FirstCause() const { return FetchFailureCause(first_); }
    std::string FirstCauseGbk() const { return FetchFailureCauseGbk(first_); }

private:
    int attempted_ = 0;
    int failed_ = 0;
    int answered_ = 0;
    PageFetch first_;  // the first page that failed
};

}  // namespace miyoutong
