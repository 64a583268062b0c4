#include "regions/catalogue/region_file.h"

#include <filesystem>
#include <fstream>

#include "regions/jet/jet_table.h"

namespace miyoutong {

std::optional<std::vector<unsigned char>> ReadRegionFile(const std::string& path) {
    const std::filesystem::path file(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kJetMaximumFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than the size shows a file that grew while it was read.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto read = static_cast<std::size_t>(in.gcount());
    if (in.bad() || read == bytes.size()) {
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

}  // namespace miyoutong
