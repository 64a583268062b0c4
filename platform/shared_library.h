#pragma once

// An optional library loaded at run time from a file, and a function of it bound by name.

#include <filesystem>

namespace miyoutong {

// The library's handle, or nullptr when it cannot be loaded.
void* LoadSharedLibrary(const std::filesystem::path& path);
void* LibraryFunction(void* library, const char* name);
void UnloadSharedLibrary(void* library);

}  // namespace miyoutong
