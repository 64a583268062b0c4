#pragma once

// Bytes placed so that they end right before a page that cannot be read: a read past them
// crashes at once instead of going unnoticed. The pages come from the system's half
// (posix/ or windows/guarded_pages.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace miyoutong::testing_support {

std::size_t PageSize();
// `pages` pages to read and write followed by one that cannot be touched; null on failure.
std::uint8_t* MapGuardedPages(std::size_t pages);
void UnmapGuardedPages(std::uint8_t* base, std::size_t pages);

class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes) {
        pages_ = bytes.size() / PageSize() + 1;
        base_ = MapGuardedPages(pages_);
        if (base_ == nullptr) {
            std::abort();
        }
        start_ = base_ + pages_ * PageSize() - bytes.size();
        if (!bytes.empty()) {
            std::memcpy(start_, bytes.data(), bytes.size());
        }
        length_ = bytes.size();
    }
    ~GuardedBytes() { UnmapGuardedPages(base_, pages_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::span<const std::uint8_t> Span() const { return {start_, length_}; }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* start_ = nullptr;
    std::size_t pages_ = 0;
    std::size_t length_ = 0;
};

}  // namespace miyoutong::testing_support
