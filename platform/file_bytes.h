#pragma once

// The whole content of a file or of standard input, as one view: a regular file is mapped where
// the system can, anything else (a pipe, a terminal) read to its end.

#include <cstddef>
#include <string>
#include <string_view>

namespace miyoutong {

class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // A UTF-8 path, or "-" or empty for standard input. False with errno set when it cannot be
    // read, a folder included.
    bool Open(const std::string& path);

    std::string_view Bytes() const { return bytes_; }

private:
    bool ReadAll(int fd);

    void* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::string read_;
    std::string_view bytes_;
};

}  // namespace miyoutong
