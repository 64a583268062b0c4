/*
 * Wraps dlopen, dlsym and dlclose.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace miyoutong {

void* LoadSharedLibrary(const std::filesystem::path& path) {
    // RTLD_NOW makes an unresolved symbol fail the load itself, not a later call.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibraryFunction(void* library, const char* name) {
    return dlsym(library, name);
}

void UnloadSharedLibrary(void* library) {
    dlclose(library);
}

}  // namespace miyoutong
