#pragma once

// The few file operations whose system calls differ: a folder made, a file made new and
// exclusively, an atomic replace over an existing file, and reading a regular file only. A step
// that fails keeps the system's reason for it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/system_error.h"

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
    // Why the file could not be made, written or closed.
    const SystemError& error() const { return error_; }

private:
    Outcome outcome_ = Outcome::Failed;
    std::intptr_t handle_ = -1;
    SystemError error_;
};

// Makes the folder, whose parent must exist, or finds a folder there already; false with the
// system's reason otherwise (IsMissingFolder() when the parent is missing).
bool MakeFolder(const std::filesystem::path& path, SystemError& error);

// fopen for a file named in UTF-8 (fopen's names are the ANSI code page's on Windows).
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

// Moves `from` to `to` in one step, replacing a file there. On Windows a target that another
// program holds open for a moment (a virus scanner, the search indexer) is waited for, about a
// second at most.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     SystemError& error);

// The bytes of a regular file (never blocking on a pipe or device put in its place); false when
// it cannot be opened or read, is not a regular file, or holds more than `maxBytes` (checked
// before reading and while reading, so a file that grows meanwhile is refused too).
bool ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                     std::size_t maxBytes = SIZE_MAX);

}  // namespace miyoutong
