/*
 * Builds fetch options for the window's thread. Between wait slices they hand the window its
 * pending events, and they abort once the stop flag or the caller's extra test says so.
 */
#include "web/cancellable_fetch.h"

#include <utility>

namespace miyoutong {

FetchOptions CancellableFetchOptions(ControlSurface& controls, const StopFlag& stop,
                                     std::function<bool()> alsoAbort) {
    FetchOptions options;
    options.handlePendingEvents = [&controls] { controls.HandlePendingEvents(); };
    options.shouldAbort = [&stop, alsoAbort = std::move(alsoAbort)] {
        return stop.load() || (alsoAbort && alsoAbort());
    };
    return options;
}

}  // namespace miyoutong
