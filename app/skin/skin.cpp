/*
 * Loads the optional skin library from the program directory, finds its entry by name and hands it
 * the built-in skin data. Also builds the GBK message shown when the library cannot be used.
 */
#include "app/skin/skin.h"

#include <filesystem>

#include "common/program_directory.h"
#include "platform/shared_library.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

using AttachRes = int (*)(const unsigned char* data, int length, const char* password, int, int,
                          int);

}  // namespace

SkinResult ApplySkin(const std::string& programDirectory) {
    const std::filesystem::path path = FilePath(JoinPath(programDirectory, kSkinLibraryName));
    std::error_code error;
    // An error while checking for the file is treated like a missing file.
    if (!std::filesystem::exists(path, error)) {
        return SkinResult::Absent;
    }
    void* library = LoadSharedLibrary(path);
    if (library == nullptr) {
        return SkinResult::Unusable;
    }
    auto attach = reinterpret_cast<AttachRes>(LibraryFunction(library, kSkinEntryName));
    if (attach == nullptr) {
        UnloadSharedLibrary(library);
        return SkinResult::Unusable;
    }
    // The entry's return value is not looked at, and the library is left loaded so the skin it
    // applied stays in force.
    attach(SkinData().data(), kSkinDataSize, "", 0, 0, 0);
    return SkinResult::Applied;
}

std::string SkinFailureText(const std::string& programDirectory) {
    // The path is the file system's (UTF-8); the message is GBK like every text shown.
    return Gbk("无法调用皮肤库 ") + Utf8ToGbk(JoinPath(programDirectory, kSkinLibraryName)) +
           Gbk(" 中的函数 ") + kSkinEntryName + Gbk("，程序将退出。");
}

}  // namespace miyoutong
