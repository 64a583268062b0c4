#pragma once

// The few file operations whose system calls differ: a file made new and exclusively, an atomic
// replace over an existing file, and reading a regular file only.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace miyoutong {

// A file created for writing where nothing of that name was; closed on destruction.
class NewFile {
public:
    enum class Outcome { Created, Exists, NoFolder, Failed };

    explicit NewFile(const std::filesystem::path& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    Outcome outcome() const { return outcome_; }
    // False when a write fails; the whole buffer is written otherwise.
    bool Write(const void* data, std::size_t size);
    // False when the data may not all have reached the file.
    bool Close();

private:
    Outcome outcome_ = Outcome::Failed;
    std::intptr_t handle_ = -1;
};

// fopen for a file named in UTF-8 (fopen's names are the ANSI code page's on Windows).
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

// Moves `from` to `to` in one step, replacing a file there.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The bytes of a regular file (never blocking on a pipe or device put in its place); false when
// it cannot be opened or read, is not a regular file, or holds more than `maxBytes` (checked
// before reading and while reading, so a file that grows meanwhile is refused too).
bool ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                     std::size_t maxBytes = SIZE_MAX);

}  // namespace miyoutong
