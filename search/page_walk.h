#pragma once

// The walk over the result pages without a window: the window's search run and the CLI's both
// take their rows from it.

#include <functional>
#include <string>
#include <vector>

#include "common/stop_flag.h"
#include "search/regex_holder.h"
#include "search/result_parser.h"
#include "web/fetch.h"

namespace miyoutong {

inline constexpr int kLastResultPage = 55;

// What a caller hears of one fetched page before it is read.
struct PageFetch {
    int page = 0;
    long status = 0;        // 0 when no answer arrived
    bool complete = false;  // the whole answer arrived
    std::string failure;    // why not, when it did not
    FetchFault fault = FetchFault::None;
    // Not a whole answer with a 2xx status: the page was not served as asked.
    bool Failed() const { return !complete || status < 200 || status >= 300; }
    // An HTTP answer came, whole or not: something serves at the address.
    bool Answered() const { return status != 0; }
};

struct PageWalkHooks {
    // The entries of a page, in page order, as soon as the page is parsed: the next page's
    // request goes out when this returns.
    std::function<void(int page, const std::vector<MemberTexts>& entries)> rows;
    std::function<void(int page)> beforePage;  // before each fetch (progress)
    // After each fetch that was not stopped; false ends the walk there, the page unread.
    std::function<bool(const PageFetch&)> afterFetch;
    FetchLimits limits;  // time and size bounds of each fetch
};

// Fetches pages 1 to 55 of the prefix in turn, stops at the page that holds the no-result text
// and parses the member block of every other page. Ends at once when `stop` is set.
void WalkPages(const RegexHolder& regex, const std::string& prefix, const StopFlag& stop,
               const PageWalkHooks& hooks);

}  // namespace miyoutong
