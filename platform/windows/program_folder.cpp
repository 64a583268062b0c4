/*
 * Finds the executable's folder on Windows from its wide module name, and names the demo launcher
 * kept beside it.
 */
#include <windows.h>

#include <string>

#include "platform/paths.h"

namespace miyoutong {

std::string ExecutableDirectory() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        // Zero means the call failed; the working folder is returned.
        if (length == 0) {
            return Utf8Path(std::filesystem::current_path());
        }
        // A length equal to the buffer size means the name was cut, so the buffer doubles: 260
        // first, then 520.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return Utf8Path(std::filesystem::path(name).parent_path());
}

std::optional<std::string> DemoLauncherFileName() {
    return "miyoutong-demo.exe";
}

}  // namespace miyoutong
