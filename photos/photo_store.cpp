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

namespace {

// How each failed step is said: the English words before the path, and the Chinese words around
// it.
struct StepWords {
    const char* english;
    const char* chineseBefore;
    const char* chineseAfter;
};

StepWords WordsFor(Step step) {
    switch (step) {
        case Step::MakeFolder:
            return {"cannot make the folder ", "无法建立文件夹 ", ""};
        case Step::Create:
            return {"cannot create a file in ", "无法在文件夹 ", " 中建立文件"};
        case Step::Write:
            return {"cannot write ", "无法写入文件 ", ""};
        case Step::Replace:
        case Step::None:
            break;
    }
    return {"cannot replace ", "无法替换文件 ", ""};
}

}  // namespace

std::string SaveFailureText(const SaveOutcome& outcome) {
    if (outcome.Saved()) {
        return {};
    }
    return WordsFor(outcome.failedStep).english + outcome.failedPath + ": " + outcome.error.message;
}

std::string SaveFailureTextGbk(const SaveOutcome& outcome) {
    if (outcome.Saved()) {
        return {};
    }
    const StepWords words = WordsFor(outcome.failedStep);
    return Utf8ToGbk(words.chineseBefore + outcome.failedPath + words.chineseAfter + "（" +
                     outcome.error.message + "）");
}

// A FIFO put where a photo was saved must not hold up the UI thread: only a regular file is read.
Bytes ReadWholeFile(const std::string& path) {
    Bytes bytes;
    ReadRegularFile(FilePath(path), bytes);
    return bytes;
}

}  // namespace miyoutong
