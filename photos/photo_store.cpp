#include "photos/photo_store.h"

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/paths.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

using Step = SaveOutcome::Step;

SaveOutcome Failure(Step step, const std::filesystem::path& path, SystemError error) {
    return {step, Utf8Path(path), std::move(error)};
}

// The temporary file of a save: named after the photo, so that a save cut short (the program
// killed mid-write) leaves at most one behind per photo, which the next save of it replaces.
std::filesystem::path TempPathFor(const std::filesystem::path& target) {
    std::filesystem::path name = u8".";
    name += target.filename();
    name += u8".part";
    return target.parent_path() / name;
}

// The folder and the missing ones above it.
SaveOutcome MakeFolders(const std::filesystem::path& folder) {
    SystemError error;
    if (MakeFolder(folder, error)) {
        return {};
    }
    const std::filesystem::path parent = folder.parent_path();
    if (!IsMissingFolder(error) || parent == folder || parent.empty()) {
        return Failure(Step::MakeFolder, folder, error);
    }
    if (SaveOutcome above = MakeFolders(parent); !above) {
        return above;
    }
    if (!MakeFolder(folder, error)) {
        return Failure(Step::MakeFolder, folder, error);
    }
    return {};
}

// The temporary file, made afresh. The way is cleared only when it is blocked (most saves find
// the folder there and no leftover): a missing folder is created, and whatever an earlier save
// left under the temporary name is removed.
SaveOutcome WriteTemporaryFile(const std::filesystem::path& target,
                               const std::filesystem::path& temp, const Bytes& bytes) {
    auto file = std::make_unique<NewFile>(temp);
    if (file->outcome() == NewFile::Outcome::NoFolder) {
        if (SaveOutcome folder = MakeFolders(target.parent_path()); !folder) {
            return folder;
        }
        file = std::make_unique<NewFile>(temp);
    }
    if (file->outcome() == NewFile::Outcome::Exists) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        file = std::make_unique<NewFile>(temp);
    }
    if (file->outcome() != NewFile::Outcome::Created) {
        return Failure(Step::Create, target.parent_path(), file->error());
    }
    if (!file->Write(bytes.data(), bytes.size()) || !file->Close()) {
        return Failure(Step::Write, target, file->error());
    }
    return {};
}

}  // namespace

SaveOutcome SaveFileAtomically(const std::string& path, const Bytes& bytes) {
    const std::filesystem::path target = FilePath(path);
    const std::filesystem::path temp = TempPathFor(target);
    SaveOutcome outcome = WriteTemporaryFile(target, temp, bytes);
    SystemError error;
    if (outcome && !RenameReplacing(temp, target, error)) {
        outcome = Failure(Step::Replace, target, error);
    }
    if (!outcome) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    return outcome;
}

std::string SaveFailureText(const SaveOutcome& outcome) {
    std::string step;
    switch (outcome.failedStep) {
        case Step::None:
            return {};
        case Step::MakeFolder:
            step = "cannot make the folder ";
            break;
        case Step::Create:
            step = "cannot create a file in ";
            break;
        case Step::Write:
            step = "cannot write ";
            break;
        case Step::Replace:
            step = "cannot replace ";
            break;
    }
    return step + outcome.failedPath + ": " + outcome.error.message;
}

std::string SaveFailureTextGbk(const SaveOutcome& outcome) {
    std::string text;
    switch (outcome.failedStep) {
        case Step::None:
            return {};
        case Step::MakeFolder:
            text = "无法建立文件夹 " + outcome.failedPath;
            break;
        case Step::Create:
            text = "无法在文件夹 " + outcome.failedPath + " 中建立文件";
            break;
        case Step::Write:
            text = "无法写入文件 " + outcome.failedPath;
            break;
        case Step::Replace:
            text = "无法替换文件 " + outcome.failedPath;
            break;
    }
    return Utf8ToGbk(text + "（" + outcome.error.message + "）");
}

// A FIFO put where a photo was saved must not hold up the UI thread: only a regular file is read.
Bytes ReadWholeFile(const std::string& path) {
    Bytes bytes;
    ReadRegularFile(FilePath(path), bytes);
    return bytes;
}

}  // namespace miyoutong
