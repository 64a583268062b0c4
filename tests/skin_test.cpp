/*
 * Tests the skin step. The built-in style sheet must have its fixed size, end in zero padding and
 * style QGroupBox. ApplySkin, given a folder, must report Absent, Unusable or Applied for a
 * missing file, a plain text file, a library without the entry and the example library, and must
 * change the application's style sheet only when it reports Applied. The failure text, in GBK,
 * must name the library's path and the entry.
 */
#include "app/skin/skin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "support/qt_application.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::TempDirectory;

TEST(SkinData, IsAZeroPaddedStyleSheetOfTheFixedSize) {
    const Bytes& data = SkinData();
    ASSERT_EQ(data.size(), static_cast<size_t>(kSkinDataSize));
    // Built from the raw pointer, the string stops at the first zero byte, so it holds the style
    // sheet without its padding; the check on back() below shows such a zero exists.
    const std::string text(reinterpret_cast<const char*>(data.data()));
    EXPECT_NE(text.find("QGroupBox"), std::string::npos);
    EXPECT_EQ(data.back(), 0);
}

TEST(ApplySkin, Table) {
    QApplication& app = testing_support::TestApplication();
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
        SkinResult expected;
    };
    const Case cases[] = {
        {"absent", [](const auto&) {}, SkinResult::Absent},
        {"not a library", [](const auto& file) { std::ofstream(file) << "plain text"; },
         SkinResult::Unusable},
        {"a library without the entry",
         [](const auto& file) {
             std::filesystem::copy_file(MIYOUTONG_LIBRARY_WITHOUT_SKIN_ENTRY, file);
         },
         SkinResult::Unusable},
        {"the example library",
         [](const auto& file) { std::filesystem::copy_file(MIYOUTONG_EXAMPLE_SKIN, file); },
         SkinResult::Applied},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        // Cleared before each case, so a style sheet left by an earlier Applied case cannot make a
        // later case pass the look check.
        app.setStyleSheet("");
        c.prepare(dir.path() / kSkinLibraryName);
        EXPECT_EQ(ApplySkin(dir.str()), c.expected) << c.name;
        // Only the working library changes the look.
        EXPECT_EQ(app.styleSheet().contains("QGroupBox"), c.expected == SkinResult::Applied)
            << c.name;
    }
}

TEST(ApplySkin, FailureTextNamesTheFileAndTheEntry) {
    // The folder as the file system spells it (UTF-8), also where it is not ASCII: the whole
    // text is GBK and shows the folder unchanged.
    for (const std::string folder : {"/opt/p", "/home/u/下载/觅友通"}) {
        // Converted back to UTF-8 so the folder and the literals below can be found in it as
        // written.
        const std::string text = GbkToUtf8(SkinFailureText(folder));
        EXPECT_NE(text.find(folder + testing_support::ShownPath("/SkinH_EL.dll")),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("SkinH_AttachRes"), std::string::npos) << text;
        EXPECT_TRUE(text.starts_with("无法调用皮肤库 ")) << text;
    }
}

}  // namespace
}  // namespace miyoutong
