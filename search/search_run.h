#pragma once

#include <functional>
#include <string>

#include "common/stop_flag.h"
#include "controls/control_surface.h"
#include "search/page_failures.h"
#include "search/page_walk.h"
#include "search/regex_holder.h"
#include "search/search_query.h"

namespace miyoutong {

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

// The page loop of WalkResultPages alone: WalkPages with every page's rows appended to the result
// list as soon as the page is parsed, handed to the window without waiting for it. A page that
// cannot be fetched is counted and the walk goes on, without a retry, once the service has
// answered; while nothing has answered, the first page that gets no answer ends the walk.
PageFailures FetchResultPages(ControlSurface& controls, const RegexHolder& regex,
                              const std::string& prefix, const StopFlag& stop = NeverStop(),
                              const FetchLimits& limits = {});

// FetchResultPages, then shows the completion message and either downloads the photos or
// unlocks the options. When no page could be fetched at all, it says that the search failed
// instead (with the cause in the window's words and the address), and unlocks. `limits` bound
// every fetch, the pages' and the photos' (tests shorten them). With `stop` set it ends at once,
// without messages.
void WalkResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                     const StopFlag& stop = NeverStop(), const FetchLimits& limits = {});

}  // namespace miyoutong
