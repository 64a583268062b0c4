/*
 * Maps memory with one inaccessible page right after the requested pages, so any access past their
 * end faults at once.
 */
#include <windows.h>

#include "support/guarded_bytes.h"

namespace miyoutong::testing_support {

std::size_t PageSize() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

std::uint8_t* MapGuardedPages(std::size_t pages) {
    const std::size_t size = (pages + 1) * PageSize();
    void* memory = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(memory);
    DWORD previous = 0;
    // With 2 pages of 4096 bytes, bytes 8192 to 12287 become inaccessible.
    if (!VirtualProtect(base + pages * PageSize(), PageSize(), PAGE_NOACCESS, &previous)) {
        VirtualFree(memory, 0, MEM_RELEASE);
        return nullptr;
    }
    return base;
}

void UnmapGuardedPages(std::uint8_t* base, std::size_t) {
    // MEM_RELEASE takes size 0 and frees the whole allocation.
    VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace miyoutong::testing_support
