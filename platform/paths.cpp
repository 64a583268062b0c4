/*
 * Converts UTF-8 strings to filesystem paths and back through char8_t strings, which a path always
 * reads as UTF-8 whatever the locale.
 */
#include "platform/paths.h"

namespace miyoutong {

std::filesystem::path FilePath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace miyoutong
