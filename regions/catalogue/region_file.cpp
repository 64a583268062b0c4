#include "regions/catalogue/region_file.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "regions/jet/jet_table.h"

namespace miyoutong {

std::optional<std::vector<unsigned char>> ReadRegionFile(const std::string& path) {
    const std::filesystem::path file = FilePath(path);
    // A file too large for any region database is refused, before it is read.
    std::vector<unsigned char> bytes;
    if (!ReadRegularFile(file, bytes, kJetMaximumFileBytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace miyoutong
