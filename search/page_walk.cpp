/*
 * Drives one walk over the numbered result pages. Each page's URL is the prefix followed by the
 * page number. Each fetched page is offered to afterFetch, checked for the no-result text, and its
 * member block is parsed into rows for the caller.
 */
#include "search/page_walk.h"

#include "search/page_cut.h"
#include "text/text.h"

namespace miyoutong {

void WalkPages(const RegexHolder& regex, const std::string& prefix, const StopFlag& stop,
               const PageWalkHooks& hooks) {
    PageFetch fetch;
    FetchOptions options;
    options.shouldAbort = [&stop] { return stop.load(); };
    options.limits = hooks.limits;
    if (hooks.afterFetch) {
        // The options point into `fetch`, so what the fetch reports through them reaches
        // afterFetch; without that hook nothing is collected.
        options.statusCode = &fetch.status;
        options.complete = &fetch.complete;
        options.failure = &fetch.failure;
        options.fault = &fetch.fault;
    }
    for (int page = 1; page <= kLastResultPage && !stop; ++page) {
        if (hooks.beforePage) {
            hooks.beforePage(page);
        }
        const std::string pageText = FetchText(prefix + DecimalText(page), options);
        // A stop during the fetch ends the walk before any hook sees that page.
        if (stop) {
            return;
        }
        fetch.page = page;
        if (hooks.afterFetch && !hooks.afterFetch(fetch)) {
            return;
        }
        if (HoldsNoResultText(pageText)) {
            return;
        }
        hooks.rows(page, MatchResultBlock(regex, MemberBlockOf(pageText)));
    }
}

}  // namespace miyoutong
