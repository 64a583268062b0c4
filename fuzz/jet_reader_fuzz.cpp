// libFuzzer target: the Jet 4 reader on any bytes: the header's format, the catalogue, then every
// user table, alone and all together. Whatever the file holds, the reader returns without reading
// outside the input, and what it allocates meanwhile stays within twice the input's size and a
// mebibyte (the target stops with a message when it does not).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>

#include "regions/jet/jet_reader.h"

// Every allocation through operator new, counted: the live bytes and their peak.
namespace {

std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::size_t> g_peakBytes{0};
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size + kSizeHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = g_liveBytes += size;
    std::size_t peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kSizeHeader;
}

[[gnu::noinline]] void operator delete(void* pointer) noexcept {
    if (pointer != nullptr) {
        char* block = static_cast<char*>(pointer) - kSizeHeader;
        g_liveBytes -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }
}

void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    operator delete(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    operator delete(pointer);
}
void operator delete[](void* pointer) noexcept {
    operator delete(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miyoutong;
    const std::size_t before = g_liveBytes.load();
    g_peakBytes = before;
    {
        JetReader reader;
        if (reader.Open(std::span<const unsigned char>(data, size))) {
            for (const std::string& name : reader.TableNames()) {
                reader.ReadTable(name);
            }
            reader.ReadTables();
        }
    }
    const std::size_t peak = g_peakBytes.load() - before;
    const std::size_t bound = 2 * size + 1024 * 1024;
    if (peak > bound) {
        std::fprintf(stderr, "the read of %zu bytes took %zu bytes of memory, above %zu\n", size,
                     peak, bound);
        std::abort();
    }
    return 0;
}
