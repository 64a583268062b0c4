#pragma once

#include <functional>
#include <string>

#include "common/stop_flag.h"
#include "controls/control_surface.h"
#include "search/regex_holder.h"
#include "search/search_query.h"
#include "web/fetch.h"

namespace miyoutong {

inline constexpr int kLastResultPage = 55;

// The Search button, on the UI thread. Refuses a search without a gender; otherwise clears the
// result list, locks the options (so a second click cannot start a second run) and calls
// `startWorker`, which must run RunSearch on a new thread and say whether the thread started.
// When it did not, nothing is reported: the list stays cleared and the options are unlocked
// again. Returns whether a run was started.
bool OnSearchClicked(ControlSurface& controls, const std::function<bool()>& startWorker);

// The worker's body: locks the options, builds the URL prefix from the criteria and walks the
// result pages; the walk or the photo download unlocks the options at the end.
void RunSearch(ControlSurface& controls, const RegexHolder& regex,
               const StopFlag& stop = NeverStop(), std::string_view searchHost = kSearchHost);

// What a tool hears of one fetched page before it is read.
struct PageFetch {
    int page = 0;
    long status = 0;        // 0 when no answer arrived
    bool complete = false;  // the whole answer arrived
    std::string failure;    // why not, when it did not
    // Not a whole answer with a 2xx status: the page was not served as asked.
    bool Failed() const { return !complete || status < 200 || status >= 300; }
};

// Hooks for tools that walk the pages without a window; the window gives none.
struct PageWalkHooks {
    std::function<void(int page)> beforePage;  // before each fetch (progress)
    // After each fetch that was not stopped; false ends the walk there, the page unread.
    std::function<bool(const PageFetch&)> afterFetch;
    // After a page's rows were added to the list (`rows` of them): while the next page is being
    // fetched, or when the walk ends.
    std::function<void(int page, int rows)> afterRows;
    FetchLimits limits;  // time and size bounds of each fetch
};

// The page loop of WalkResultPages alone: fetches pages 1 to 55 of the prefix, stops at the page
// that holds the no-result text and parses the member block of every other page. A page's rows
// are added while the next page is fetched (or when the walk ends), in page order. Ends at once
// when `stop` is set, with the rows of every page parsed before it added.
void FetchResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                      const StopFlag& stop = NeverStop(), const PageWalkHooks& hooks = {});

// FetchResultPages, then shows the completion message and either downloads the photos or
// unlocks the options. With `stop` set it ends at once, without messages.
void WalkResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                     const StopFlag& stop = NeverStop());

}  // namespace miyoutong
