#pragma once

#include <optional>
#include <string>

#include "text/bytes.h"

namespace miyoutong {

// Why a whole answer to a photo's request is not a photo to save, or nothing when it is one: a
// status of 2xx and a body that is a whole picture (not an error page sent with 200, not a
// picture cut short).
std::optional<std::string> PhotoAnswerFault(long status, const Bytes& body);

}  // namespace miyoutong
