// A photo replaced while another program holds the old one open without letting it be deleted, as
// a virus scanner, the search indexer or a thumbnailer does for a moment: the save waits about a
// second for it, and fails only when it is held longer, with the old photo whole and no temporary
// file left. The holder is a process of its own (support/windows/file_holder.cpp).

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "photos/photo_store.h"
#include "platform/paths.h"
#include "support/launcher.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::ChildProcess;
using testing_support::TempDirectory;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeldFile, APhotoHeldForAMomentIsReplacedOneHeldLongerIsNot) {
    struct Case {
        const char* name;
        const char* holdMs;
        bool saved;
    } cases[] = {
        {"held for a third of a second", "300", true},
        {"held for four seconds", "4000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const auto photo = dir.path() / "f" / "7.jpg";
        ASSERT_TRUE(SaveFileAtomically(Utf8Path(photo), ToBytes("old photo")));
        ChildProcess holder(MIYOUTONG_FILE_HOLDER, {Utf8Path(photo), c.holdMs});
        ASSERT_TRUE(holder.Started());
        ASSERT_EQ(holder.ReadLine(), "held");

        const SaveOutcome outcome = SaveFileAtomically(Utf8Path(photo), ToBytes("new photo"));

        EXPECT_EQ(outcome.Saved(), c.saved) << SaveFailureText(outcome);
        EXPECT_EQ(FileText(photo), c.saved ? "new photo" : "old photo");
        if (!c.saved) {
            EXPECT_EQ(outcome.failedStep, SaveOutcome::Step::Replace);
            EXPECT_TRUE(outcome.error.code == ERROR_SHARING_VIOLATION ||
                        outcome.error.code == ERROR_ACCESS_DENIED)
                << outcome.error.code << ": " << outcome.error.message;
            EXPECT_FALSE(outcome.FolderFailed()) << "one photo held, not the folder";
        }
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"f/7.jpg"}) << "no temporary file left";
        holder.Kill();
    }
}

}  // namespace
}  // namespace miyoutong
