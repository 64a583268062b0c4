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
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        outcome_ = Outcome::Exists;
    } else if (error == ERROR_PATH_NOT_FOUND) {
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
        if (!WriteFile(AsHandle(handle_), bytes + done, chunk, &written, nullptr) || written == 0) {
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
    handle_ = -1;
    return closed;
}

// The wide name, so a Chinese path opens; the mode is ASCII.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    const std::string narrow(mode);
    return _wfopen(path.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str());
}

// rename() over an existing file fails on Windows; this replaces it.
bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                     std::size_t maxBytes) {
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
