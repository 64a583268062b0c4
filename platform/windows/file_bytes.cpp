#include "platform/file_bytes.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace miyoutong {

FileBytes::~FileBytes() = default;

// Read whole: a page of megabytes reads in milliseconds, and a mapping would keep the file locked.
bool FileBytes::Open(const std::string& path) {
    const bool isStdin = path.empty() || path == "-";
    const int fd = isStdin ? 0 : _wopen(FilePath(path).c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        // A folder cannot be opened at all here; say what it is, as Linux does.
        std::error_code ignored;
        if (errno == EACCES && std::filesystem::is_directory(FilePath(path), ignored)) {
            errno = EISDIR;
        }
        return false;
    }
    struct _stat64 info = {};
    bool ok = false;
    if (_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFDIR) != 0) {
        errno = EISDIR;
    } else {
        ok = ReadAll(fd);
    }
    const int error = errno;
    if (!isStdin) {
        _close(fd);
    }
    errno = error;
    return ok;
}

bool FileBytes::ReadAll(int fd) {
    char buffer[1 << 16];
    while (true) {
        const int n = _read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            bytes_ = read_;
            return n == 0;
        }
        read_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace miyoutong
