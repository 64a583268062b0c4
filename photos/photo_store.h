#pragma once

#include <string>

#include "platform/system_error.h"
#include "text/bytes.h"

namespace miyoutong {

// How a save ended: saved, or the step that failed, on which path, and the system's reason.
struct SaveOutcome {
    enum class Step { None, MakeFolder, Create, Write, Replace };
    Step failedStep = Step::None;
    std::string
        failedPath;  // UTF-8: the folder (made, created in) or the photo (written, replaced)
    SystemError error;

    bool Saved() const { return failedStep == Step::None; }
    explicit operator bool() const { return Saved(); }
    // The folder cannot be made or written: every other save into it would fail alike. A target
    // that cannot be replaced (a folder of that name, a file held open) concerns that file alone.
    bool FolderFailed() const { return !Saved() && failedStep != Step::Replace; }
};

// Writes the bytes to a temporary file beside the target (".<name>.part") and renames it over
// the target, so the target is either the old file or the complete new one, never a part. The
// new file gets the mode the user's umask gives. Creates the folder when it is missing. When
// anything fails the target is left as it was, and no temporary file.
SaveOutcome SaveFileAtomically(const std::string& path, const Bytes& bytes);

// What failed, in English for the command line: "cannot create a file in DIR/f: Permission
// denied".
std::string SaveFailureText(const SaveOutcome& outcome);

// The same in the window's words (GBK): "无法在文件夹 …/f 中建立文件（Permission denied）".
std::string SaveFailureTextGbk(const SaveOutcome& outcome);

// The whole file, or empty bytes when it cannot be read: missing, unreadable, or not a regular
// file (a folder, a FIFO, a device).
Bytes ReadWholeFile(const std::string& path);

}  // namespace miyoutong
