// The window under every CJK face installed, one font folder at a time (a fontconfig selection
// that lists that folder alone), at scale 1 and 1.5: every text lies inside its control, and the
// member info shows its five fields for every member of the demo service. Each selection runs in
// a probe process of its own, since a process reads its fonts once.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/run_program.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::TempDirectory;

// Every folder that holds a face for Simplified Chinese, with the families found there.
std::map<std::string, std::set<std::string>> CjkFontFolders() {
    std::map<std::string, std::set<std::string>> folders;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        auto& families =
            folders[std::filesystem::path(reinterpret_cast<const char*>(file)).parent_path()];
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
            families.insert(reinterpret_cast<const char*>(family));
        }
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return folders;
}

// A fontconfig configuration that knows the fonts of `folder` and nothing else.
std::string WriteSelection(const TempDirectory& dir, const std::string& folder) {
    const std::string file = (dir.path() / "fonts.conf").string();
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig>\n"
                           "  <dir>"
                        << folder
                        << "</dir>\n"
                           "  <cachedir>"
                        << (dir.path() / "cache").string()
                        << "</cachedir>\n"
                           "</fontconfig>\n";
    return file;
}

TEST(WindowFonts, EveryTextFitsUnderEveryCjkFaceAtScale1And1Point5) {
    const auto folders = CjkFontFolders();
    ASSERT_FALSE(folders.empty()) << "no CJK font installed (scripts/setup installs two)";
    for (const auto& [folder, families] : folders) {
        TempDirectory dir;
        const std::string selection = WriteSelection(dir, folder);
        for (const char* scale : {"1", "1.5"}) {
            SCOPED_TRACE(folder + " at scale " + scale);
            const auto run = testing_support::RunProgramWith(
                MIYOUTONG_WINDOW_FIT_PROBE, {}, {},
                {"FONTCONFIG_FILE=" + selection, std::string("QT_SCALE_FACTOR=") + scale,
                 "QT_QPA_PLATFORM=offscreen"},
                60s);
            ASSERT_FALSE(run.stopped) << run.out << run.err;
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            // The window's face is one of this folder's: the selection took effect.
            bool ownFace = false;
            for (const std::string& family : families) {
                ownFace = ownFace || run.out.starts_with("face \"" + family + "\"");
            }
            EXPECT_TRUE(ownFace) << run.out;
            std::cout << "[ " << folder << " x" << scale << " ] " << run.out;
        }
    }
}

}  // namespace
}  // namespace miyoutong
