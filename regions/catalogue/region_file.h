#pragma once

// The bytes of a region database file, read whole.

#include <optional>
#include <string>
#include <vector>

namespace miyoutong {

// The content of the regular file at `path` (in the system's own encoding of file names), of at
// most kJetMaximumFileBytes. Nothing when it is missing, unreadable, larger, or not a regular file:
// a FIFO, device or folder is refused before opening it could block.
std::optional<std::vector<unsigned char>> ReadRegionFile(const std::string& path);

}  // namespace miyoutong
