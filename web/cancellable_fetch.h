#pragma once

// The options of a fetch made on the window's thread: the window stays responsive while the
// fetch waits, and the fetch ends at once when the program stops.

#include <functional>

#include "common/stop_flag.h"
#include "controls/control_surface.h"
#include "web/fetch.h"

namespace miyoutong {

// Pending events of `controls` are handled between wait slices; the fetch is abandoned once
// `stop` is set or `alsoAbort` (when given) says so. The options refer to `controls` and `stop`,
// which must outlive them.
FetchOptions CancellableFetchOptions(ControlSurface& controls, const StopFlag& stop,
                                     std::function<bool()> alsoAbort = {});

}  // namespace miyoutong
