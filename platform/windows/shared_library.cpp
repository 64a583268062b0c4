#include "platform/shared_library.h"

#include <windows.h>

namespace miyoutong {

void* LoadSharedLibrary(const std::filesystem::path& path) {
    // The library's own folder first for what it depends on; no error box for a bad file.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(previous);
    return reinterpret_cast<void*>(library);
}

void* LibraryFunction(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadSharedLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace miyoutong
