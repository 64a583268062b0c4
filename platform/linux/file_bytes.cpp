/*
 * Fills FileBytes with the bytes of a file or of standard input. A non-empty regular file is
 * mapped read-only, and anything else is read into read_. bytes_ views whichever one holds them.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace miyoutong {

FileBytes::~FileBytes() {
    if (mapped_ != nullptr) {
        ::munmap(mapped_, size_);
    }
}

bool FileBytes::Open(const std::string& path) {
    const bool isStdin = path.empty() || path == "-";
    const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info = {};
    bool ok = false;
    // An empty regular file is not mapped, since a mapping of zero bytes fails; it goes to
    // ReadAll.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        size_ = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map != MAP_FAILED) {
            mapped_ = map;
            bytes_ = std::string_view(static_cast<const char*>(map), size_);
            ok = true;
        }
    }
    if (mapped_ == nullptr) {
        ok = ReadAll(fd);
    }
    // close() may change errno, so the reason of a failed map or read is kept across it.
    const int error = errno;
    if (!isStdin) {
        ::close(fd);
    }
    errno = error;
    return ok;
}

bool FileBytes::ReadAll(int fd) {
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // On end of file or error, bytes_ views what was read so far; only end of file counts as
        // success.
        if (n <= 0) {
            bytes_ = read_;
            return n == 0;
        }
        read_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace miyoutong
