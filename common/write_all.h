#pragma once

// Writing a whole buffer to a descriptor, across short writes and interrupted calls.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace miyoutong {

// False when a write fails or writes nothing.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace miyoutong
