#include "regions/catalogue/region_file.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"
#include "regions/jet/jet_table.h"

namespace miyoutong {

namespace {

// Why a file could not be read, looked at after the read failed.
std::string WhyNotRead(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) {
        return "there is no such file";
    }
    if (status.type() == fs::file_type::directory) {
        return "it is a folder, not a file";
    }
    if (!error && status.type() != fs::file_type::regular) {
        return "it is not a regular file";
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error && size > kJetMaximumFileBytes) {
        return "it is larger than 16 MiB, far larger than any region database";
    }
    return "it cannot be read" + (error ? " (" + error.message() + ")" : std::string());
}

}  // namespace

std::optional<std::vector<unsigned char>> ReadRegionFile(const std::string& path,
                                                         std::string& failure) {
    const std::filesystem::path file = FilePath(path);
    // A file too large for any region database is refused, before it is read.
    std::vector<unsigned char> bytes;
    if (!ReadRegularFile(file, bytes, kJetMaximumFileBytes)) {
        failure = WhyNotRead(file);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace miyoutong
