/*
 * Gives SQLite memory routines built on the counted operator new, so SQLite's memory shows in the
 * same live count and peak as the program's. Each block stores its requested size in a header
 * before the pointer handed out, which lets Size and Reallocate read it back. The routines are
 * installed while static objects are initialised; sqlite3_config accepts them only before SQLite
 * is initialised, and its result is kept for SqliteAllocationsCounted.
 */
#include "tests/support/counted_sqlite_allocations.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace miyoutong::testing_support {

namespace {

// Each block starts with its size, which SQLite asks for; the counter counts the size too.
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

std::size_t& SizeOf(void* block) {
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kSizeHeader);
}

void* Allocate(int bytes) {
    void* block = ::operator new(static_cast<std::size_t>(bytes) + kSizeHeader, std::nothrow);
    if (block == nullptr) {
        return nullptr;
    }
    void* start = static_cast<char*>(block) + kSizeHeader;
    SizeOf(start) = static_cast<std::size_t>(bytes);
    return start;
}

void Free(void* start) {
    if (start != nullptr) {
        ::operator delete(static_cast<char*>(start) - kSizeHeader);
    }
}

int Size(void* start) {
    return start != nullptr ? static_cast<int>(SizeOf(start)) : 0;
}

void* Reallocate(void* start, int bytes) {
    // Always moves to a new block and copies the smaller size, so growing 10 bytes to 24 copies
    // 10. A null start acts as a plain allocation, and on failure the old block is left untouched
    // and null returned.
    void* moved = Allocate(bytes);
    if (moved != nullptr && start != nullptr) {
        std::memcpy(moved, start, std::min(SizeOf(start), static_cast<std::size_t>(bytes)));
        Free(start);
    }
    return moved;
}

int RoundUp(int bytes) {
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
    return (bytes + 7) & ~7;
}

int Start(void*) {
    return SQLITE_OK;
}

void Stop(void*) {}

const sqlite3_mem_methods kCounted = {Allocate, Free,  Reallocate, Size,
                                      RoundUp,  Start, Stop,       nullptr};
const bool g_counted = sqlite3_config(SQLITE_CONFIG_MALLOC, &kCounted) == SQLITE_OK;

}  // namespace

bool SqliteAllocationsCounted() {
    return g_counted;
}

}  // namespace miyoutong::testing_support
