/*
 * Linux versions of the file operations, as plain POSIX calls. Each failure stores
 * LastSystemError, so the save code can report which step failed and why.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace miyoutong {

// 0666 less the umask: the mode any new file of the user gets. O_EXCL refuses whatever is
// there already, a link planted there too.
NewFile::NewFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        handle_ = fd;
        outcome_ = Outcome::Created;
        return;
    }
    // Any error other than EEXIST or ENOENT leaves the outcome Failed, which the save code reports
    // as a failed create.
    error_ = LastSystemError();
    if (error_.code == EEXIST) {
        outcome_ = Outcome::Exists;
    } else if (error_.code == ENOENT) {
        outcome_ = Outcome::NoFolder;
    }
}

NewFile::~NewFile() {
    Close();
}

bool NewFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    // write may take only part of the buffer, so this loops until every byte is in. Once the file
    // is closed, handle_ is negative and nothing is written.
    while (handle_ >= 0 && done < size) {
        const ssize_t written = ::write(static_cast<int>(handle_), bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that takes no byte would loop forever, so it is reported as a full disk.
            error_ = written < 0 ? LastSystemError() : SystemError{ENOSPC, "no byte was written"};
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return done == size;
}

bool NewFile::Close() {
    // The destructor calls Close again after an explicit Close; that second call only returns
    // false.
    if (handle_ < 0) {
        return false;
    }
    const bool closed = ::close(static_cast<int>(handle_)) == 0;
    if (!closed) {
        error_ = LastSystemError();
    }
    handle_ = -1;
    return closed;
}

bool MakeFolder(const std::filesystem::path& path, SystemError& error) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    error = LastSystemError();
    struct stat status {};
    // Something of that name that is no folder keeps the "exists" reason.
    return error.code == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     SystemError& error) {
    // rename replaces the target in one step when both paths are on one file system, so a reader
    // sees either the old file or the new one.
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    error = LastSystemError();
    return false;
}

bool ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                     std::size_t maxBytes) {
    bytes.clear();
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the fstat check then refuses
    // the FIFO before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uintmax_t>(status.st_size) <= maxBytes;
    if (ok) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    unsigned char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
        // With maxBytes 100 and a file of 80 bytes at fstat that reaches 120 while being read,
        // this turns false and the bytes are cleared.
        ok = bytes.size() <= maxBytes;
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

}  // namespace miyoutong
