/*
 * Replaces the global operator new and delete so that each block carries its size in a header in
 * front of the pointer handed out. This lets a live byte count rise and fall with every allocation
 * and a peak follow it. The array, nothrow and sized forms all forward to the plain pair, so each
 * block has the same header layout whichever form made or frees it. StartAllocationPeak resets the
 * peak to the bytes live now and returns them; a caller subtracts that from AllocationPeak later.
 */
#include "tests/support/counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::size_t> g_peakBytes{0};
// Using alignof(max_align_t) as the header's size keeps the pointer after it as aligned as
// malloc's own result.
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
    // Raises the peak to live unless another thread has set one at least as high; on failure
    // compare_exchange_weak reloads peak, so the loop ends once peak >= live.
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kSizeHeader;
}

// Not inlined: GCC would otherwise see the size header read before a block it knows the start of.
[[gnu::noinline]] void operator delete(void* pointer) noexcept {
    if (pointer != nullptr) {
        char* block = static_cast<char*>(pointer) - kSizeHeader;
        // Reads back the size written at allocation, so the live count drops by exactly what this
        // block added.
        g_liveBytes -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }
}

void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // The bad_alloc thrown by the plain form becomes a null return, as the nothrow forms
        // require.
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

namespace miyoutong::testing_support {

std::size_t StartAllocationPeak() {
    const std::size_t live = g_liveBytes.load();
    g_peakBytes = live;
    return live;
}

std::size_t AllocationPeak() {
    return g_peakBytes.load();
}

}  // namespace miyoutong::testing_support
