/*
 * Finds the running executable's folder on Linux; no demo launcher file exists here.
 */
#include <filesystem>

#include "platform/paths.h"

namespace miyoutong {

std::string ExecutableDirectory() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives the working folder.
    if (error) {
        return std::filesystem::current_path(error).string();
    }
    return exe.parent_path().string();
}

std::optional<std::string> DemoLauncherFileName() {
    return std::nullopt;
}

}  // namespace miyoutong
