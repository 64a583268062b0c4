#pragma once

// Memory for a text of megabytes, untouched until written, in huge pages where the system has
// them: one page fault then brings 2 MB instead of 4 KB, and a page of 20,000 entries would
// otherwise fault thousands of times.

#include <cstddef>

namespace miyoutong {

class LargeBuffer {
public:
    // Throws std::bad_alloc when the memory is not there.
    explicit LargeBuffer(std::size_t size);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() { return data_; }

private:
    std::size_t size_;
    char* data_ = nullptr;
};

}  // namespace miyoutong
