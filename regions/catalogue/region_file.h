#pragma once

// The bytes of a region database file, read whole.

#include <optional>
#include <string>
#include <vector>

namespace miyoutong {

// The content of the regular file at `path` (UTF-8), of at most kJetMaximumFileBytes. Nothing when
// it is missing, unreadable, larger, or not a regular file: a FIFO or device is refused without
// blocking on it (ReadRegularFile); then `failure` says why.
std::optional<std::vector<unsigned char>> ReadRegionFile(const std::string& path,
                                                         std::string& failure);

}  // namespace miyoutong
