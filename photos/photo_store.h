#pragma once

#include <string>

#include "text/bytes.h"

namespace miyoutong {

// Writes the bytes to a temporary file beside the target (".<name>.part") and renames it over
// the target, so the target is either the old file or the complete new one, never a part. The
// new file gets the mode the user's umask gives. Creates the folder when it is missing. False
// when anything fails; the target is then left as it was, and no temporary file.
bool SaveFileAtomically(const std::string& path, const Bytes& bytes);

// The whole file, or empty bytes when it cannot be read: missing, unreadable, or not a regular
// file (a folder, a FIFO, a device).
Bytes ReadWholeFile(const std::string& path);

}  // namespace miyoutong
