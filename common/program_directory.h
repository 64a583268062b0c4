#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace miyoutong {

// directory + separator + relative name.
std::string JoinPath(std::string_view directory, std::string_view relativeName);

}  // namespace miyoutong
