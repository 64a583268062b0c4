#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace miyoutong {

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// CREATE_NEW refuses whatever is there already.
NewFile::NewFile(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<std::intptr_t>(file);
        outcome_ = Outcome::Created;
        return;
    }
    error_ = LastSystemError();
    if (error_.code == ERROR_FILE_EXISTS || error_.code == ERROR_ALREADY_EXISTS) {
        outcome_ = Outcome::Exists;
    } else if (error_.code == ERROR_PATH_NOT_FOUND) {
        outcome_ = Outcome::NoFolder;
    }
}

NewFile::~NewFile() {
    Close();
}

bool NewFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (handle_ != -1 && done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), bytes + done, chunk, &written, nullptr)) {
            error_ = LastSystemError();
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            error_ = LastSystemError();
            return false;
        }
        done += written;
    }
    return done == size;
}

bool NewFile::Close() {
    if (handle_ == -1) {
        return false;
    }
    const bool closed = CloseHandle(AsHandle(handle_)) != 0;
    if (!closed) {
        error_ = LastSystemError();
    }
    handle_ = -1;
    return closed;
}

bool MakeFolder(const std::filesystem::path& path, SystemError& error) {
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return true;
    }
    error = LastSystemError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Something of that name that is no folder keeps the "exists" reason.
    return error.code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The wide name, so a Chinese path opens; the mode is ASCII.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    const std::string narrow(mode);
    return _wfopen(path.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
}

// rename() over an existing file fails on Windows; this replaces it. A virus scanner, the search
// indexer or a thumbnailer may hold the old or the new file for a moment, which makes the move
// fail with a sharing violation or access denied: it is tried again for about a second.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     SystemError& error) {
    constexpr ULONGLONG kPatienceMs = 1000;
    constexpr DWORD kPauseMs = 20;
    const ULONGLONG start = GetTickCount64();
    while (true) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return true;
        }
        error = LastSystemError();
        const bool held = error.code == ERROR_SHARING_VIOLATION ||
                          error.code == ERROR_ACCESS_DENIED || error.code == ERROR_LOCK_VIOLATION;
        if (!held || GetTickCount64() - start >= kPatienceMs) {
            return false;
        }
        Sleep(kPauseMs);
    }
}

bool ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                     std::size_t maxBytes) {
    bytes.clear();
    // FILE_SHARE_DELETE: a photo being read for the preview may be replaced meanwhile.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != 0 &&
              static_cast<std::uintmax_t>(size.QuadPart) <= maxBytes;
    if (ok) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    unsigned char buffer[64 * 1024];
    while (ok) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
        ok = bytes.size() <= maxBytes;
    }
    CloseHandle(file);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

}  // namespace miyoutong
