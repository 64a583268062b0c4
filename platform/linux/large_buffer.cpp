/*
 * Takes a buffer's memory from the kernel as a private anonymous mapping and unmaps it when the
 * buffer goes.
 */
#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <new>

namespace miyoutong {

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    void* memory =
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // MAP_FAILED, not nullptr, marks failure.
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    ::madvise(memory, size_, MADV_HUGEPAGE);
    data_ = static_cast<char*>(memory);
}

LargeBuffer::~LargeBuffer() {
    ::munmap(data_, size_);
}

}  // namespace miyoutong
