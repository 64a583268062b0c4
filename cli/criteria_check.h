#pragma once

// The criteria a command was given, held against the window's option lists: a value the window
// could not send (an item no list holds, an end region of another start region) is refused.

#include <string_view>

#include "cli/options.h"

namespace miyoutong::cli {

// 0 when every value is an item the window offers; otherwise says why on standard error and
// returns kUsageError, or kFailure when the region lists cannot be read. `genderRequired`: 男 or
// 女 must be chosen, as the window's Search button asks. The region database is read only when a
// region other than 不限 is asked for.
int CheckCriteria(std::string_view command, const CriteriaOptions& criteria, bool genderRequired);

}  // namespace miyoutong::cli
