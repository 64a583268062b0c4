// A loadable shared library that lacks the skin entry.
#ifdef _WIN32
#define LIBRARY_EXPORT __declspec(dllexport)
#else
#define LIBRARY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" LIBRARY_EXPORT int SomethingElse() {
    return 1;
}
