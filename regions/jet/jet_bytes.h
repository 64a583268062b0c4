#pragma once

// A range of a Jet file's bytes and its little-endian fields. Callers check with Has() that a field
// lies inside before they trust it; a read outside still yields 0 rather than bytes beyond.

#include <cstddef>
#include <cstdint>
#include <span>

namespace miyoutong {

class JetBytes {
public:
    JetBytes() = default;
    explicit JetBytes(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }
    std::span<const unsigned char> Span() const { return bytes_; }

    // [at, at + length) lies inside, without overflow for any arguments.
    bool Has(std::size_t at, std::size_t length) const {
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }

    unsigned U8(std::size_t at) const { return Has(at, 1) ? bytes_[at] : 0; }
    unsigned U16(std::size_t at) const {
        return Has(at, 2) ? static_cast<unsigned>(bytes_[at] | bytes_[at + 1] << 8) : 0;
    }
    std::uint32_t U32(std::size_t at) const {
        return Has(at, 4) ? std::uint32_t{U16(at)} | std::uint32_t{U16(at + 2)} << 16 : 0;
    }
    std::uint64_t U64(std::size_t at) const {
        return Has(at, 8) ? std::uint64_t{U32(at)} | std::uint64_t{U32(at + 4)} << 32 : 0;
    }

    // The part [at, at + length), or an empty range when it does not lie inside.
    JetBytes Sub(std::size_t at, std::size_t length) const {
        return Has(at, length) ? JetBytes(bytes_.subspan(at, length)) : JetBytes();
    }

private:
    std::span<const unsigned char> bytes_;
};

}  // namespace miyoutong
