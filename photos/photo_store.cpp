#include "photos/photo_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/write_all.h"

namespace miyoutong {

namespace {

// The temporary file of a save: named after the photo, so that a save cut short (the program
// killed mid-write) leaves at most one behind per photo, which the next save of it replaces.
std::filesystem::path TempPathFor(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".part");
}

// 0666 less the umask: the mode any new file of the user gets. O_EXCL refuses whatever is
// there already, a link planted there too.
int CreateNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The temporary file, made afresh. The way is cleared only when it is blocked (most saves find
// the folder there and no leftover): a missing folder is created, and whatever an earlier save
// left under the temporary name is removed.
int CreateTemporaryFile(const std::filesystem::path& target, const std::string& temp) {
    int fd = CreateNew(temp);
    if (fd < 0 && errno == ENOENT) {
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        fd = error ? -1 : CreateNew(temp);
    }
    if (fd < 0 && errno == EEXIST) {
        ::unlink(temp.c_str());
        fd = CreateNew(temp);
    }
    return fd;
}

}  // namespace

bool SaveFileAtomically(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path target(path);
    const std::string temp = TempPathFor(target).string();
    const int fd = CreateTemporaryFile(target, temp);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

Bytes ReadWholeFile(const std::string& path) {
    // Not blocking: a FIFO put where a photo was saved must not hold up the UI thread; only a
    // regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    Bytes bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        unsigned char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                bytes.clear();  // unreadable: as if it could not be opened
                break;
            }
            if (n == 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace miyoutong
