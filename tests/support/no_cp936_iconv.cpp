// Preloaded into a program to stand in for a C library without the code page 936 converter
// (its gconv module missing): iconv_open refuses CP936 as it then does, and passes every other
// conversion on. Removing the real module would change the machine the tests run on.

#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    if (strcasecmp(to, "CP936") == 0 || strcasecmp(from, "CP936") == 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    using Open = iconv_t (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    return next(to, from);
}
