#pragma once

// Paths inside the program are UTF-8 strings (Windows' own file names are UTF-16; Linux takes
// the bytes as they are). These turn them into the file system's paths and back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace miyoutong {

// Between a folder and a name in the paths the program builds and shows.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

std::filesystem::path FilePath(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableDirectory();

// The file in the program's folder that starts the demo service with the window, where the
// system has one: the Windows folder's double-click start (on Linux, scripts/run does that).
std::optional<std::string> DemoLauncherFileName();

}  // namespace miyoutong
