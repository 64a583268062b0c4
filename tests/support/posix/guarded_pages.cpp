/*
 * Maps anonymous read-write pages followed by one page that cannot be touched at all, so any read
 * or write just past the usable pages faults at once.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "support/guarded_bytes.h"

namespace miyoutong::testing_support {

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::uint8_t* MapGuardedPages(std::size_t pages) {
    // Example: 2 pages of 4096 bytes map 12288 bytes, and bytes 8192 to 12287 form the guard page.
    const std::size_t size = (pages + 1) * PageSize();
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(memory);
    if (mprotect(base + pages * PageSize(), PageSize(), PROT_NONE) != 0) {
        munmap(memory, size);
        return nullptr;
    }
    return base;
}

// pages must equal the count passed to MapGuardedPages so that the guard page is unmapped too.
void UnmapGuardedPages(std::uint8_t* base, std::size_t pages) {
    munmap(base, (pages + 1) * PageSize());
}

}  // namespace miyoutong::testing_support
