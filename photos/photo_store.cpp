#include "photos/photo_store.h"

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/paths.h"

namespace miyoutong {

namespace {

// The temporary file of a save: named after the photo, so that a save cut short (the program
// killed mid-write) leaves at most one behind per photo, which the next save of it replaces.
std::filesystem::path TempPathFor(const std::filesystem::path& target) {
    std::filesystem::path name = u8".";
    name += target.filename();
    name += u8".part";
    return target.parent_path() / name;
}

// The temporary file, made afresh. The way is cleared only when it is blocked (most saves find
// the folder there and no leftover): a missing folder is created, and whatever an earlier save
// left under the temporary name is removed.
bool WriteTemporaryFile(const std::filesystem::path& target, const std::filesystem::path& temp,
                        const Bytes& bytes) {
    std::error_code error;
    auto file = std::make_unique<NewFile>(temp);
    if (file->outcome() == NewFile::Outcome::NoFolder) {
        std::filesystem::create_directories(target.parent_path(), error);
        file = std::make_unique<NewFile>(temp);
    }
    if (file->outcome() == NewFile::Outcome::Exists) {
        std::filesystem::remove(temp, error);
        file = std::make_unique<NewFile>(temp);
    }
    if (file->outcome() != NewFile::Outcome::Created) {
        return false;
    }
    const bool written = file->Write(bytes.data(), bytes.size());
    return file->Close() && written;
}

}  // namespace

bool SaveFileAtomically(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path target = FilePath(path);
    const std::filesystem::path temp = TempPathFor(target);
    if (!WriteTemporaryFile(target, temp, bytes) || !RenameReplacing(temp, target)) {
        std::error_code error;
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

// A FIFO put where a photo was saved must not hold up the UI thread: only a regular file is read.
Bytes ReadWholeFile(const std::string& path) {
    Bytes bytes;
    ReadRegularFile(FilePath(path), bytes);
    return bytes;
}

}  // namespace miyoutong
