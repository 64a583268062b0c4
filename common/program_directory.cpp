/*
 * Joins a directory and a relative name with the platform's separator, always adding exactly one.
 */
#include "common/program_directory.h"

namespace miyoutong {

std::string JoinPath(std::string_view directory, std::string_view relativeName) {
    std::string path(directory);
    path += kPathSeparator;
    path += relativeName;
    return path;
}

}  // namespace miyoutong
