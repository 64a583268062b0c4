#pragma once

// A path as the program shows it, written in a test with '/' between its parts: the program puts
// the system's separator there ('\' on Windows).

#include <algorithm>
#include <string>

#include "platform/paths.h"

namespace miyoutong::testing_support {

inline std::string ShownPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', kPathSeparator);
    return path;
}

}  // namespace miyoutong::testing_support
