#include "platform/large_buffer.h"

#include <windows.h>

#include <new>

namespace miyoutong {

// Large pages need a privilege users do not hold; committed pages are still touched lazily.
LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
    void* memory = VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(memory);
}

LargeBuffer::~LargeBuffer() {
    VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace miyoutong
