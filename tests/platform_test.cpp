// The platform seam on the system it was built for: Chinese file names, a folder made, a file made
// only where nothing is, a replace over an existing file, reading regular files only, and the
// system's own reason when one of them fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::TempDirectory;

// Reads through the same ReadRegularFile seam the tests check; a failed read is a non-fatal
// failure naming the path, and whatever bytes holds is still returned.
std::string ContentOf(const std::filesystem::path& path) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(ReadRegularFile(path, bytes)) << Utf8Path(path);
    return std::string(bytes.begin(), bytes.end());
}

// Needs the path to be new, since the outcome must be Created; an ASSERT here leaves only this
// helper, and the calling test goes on.
void WriteNew(const std::filesystem::path& path, const std::string& text) {
    NewFile file(path);
    ASSERT_EQ(file.outcome(), NewFile::Outcome::Created) << Utf8Path(path);
    ASSERT_TRUE(file.Write(text.data(), text.size()));
    ASSERT_TRUE(file.Close());
}

TEST(Platform, ChineseNamesSurviveTheRoundTrip) {
    TempDirectory temp;
    // Names are built as UTF-8 strings and turned into paths by FilePath, so the Chinese
    // characters cross the conversion in both directions.
    const std::string folder = Utf8Path(temp.path()) + kPathSeparator + "照片";
    std::filesystem::create_directories(FilePath(folder));
    const std::string name = folder + kPathSeparator + "会员.jpg";
    WriteNew(FilePath(name), "photo");
    EXPECT_EQ(ContentOf(FilePath(name)), "photo");
    // The name on disk is the characters, not bytes of another code page.
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(FilePath(folder))) {
        // Each name on disk is turned back through Utf8Path, and once one matches, found stays
        // true.
        found = found || Utf8Path(entry.path().filename()) == "会员.jpg";
    }
    EXPECT_TRUE(found);
}

TEST(Platform, NewFileTellsWhyItCouldNotBeMade) {
    TempDirectory temp;
    const auto there = temp.path() / "there.txt";
    WriteNew(there, "old");
    // The temporary NewFile is destroyed at the end of this statement, and the old content must
    // survive it untouched.
    EXPECT_EQ(NewFile(there).outcome(), NewFile::Outcome::Exists);
    EXPECT_EQ(ContentOf(there), "old");
    const NewFile missing(temp.path() / "missing" / "x.txt");
    EXPECT_EQ(missing.outcome(), NewFile::Outcome::NoFolder);
    EXPECT_TRUE(IsMissingFolder(missing.error())) << missing.error().message;
    // A file where the folder should be: the system's reason (Linux says it is no folder,
    // Windows that the path is not found).
    const NewFile underFile(there / "x.txt");
    // Only "not Created" is checked, because the outcome for a file standing in the folder's place
    // differs between systems.
    EXPECT_NE(underFile.outcome(), NewFile::Outcome::Created);
    EXPECT_NE(underFile.error().code, 0);
    EXPECT_FALSE(underFile.error().message.empty());
}

TEST(Platform, MakeFolderMakesOneOrFindsOneThere) {
    TempDirectory temp;
    SystemError error;
    EXPECT_TRUE(MakeFolder(temp.path() / "照片", error));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "照片"));
    // Asked again for the same folder, MakeFolder succeeds rather than failing.
    EXPECT_TRUE(MakeFolder(temp.path() / "照片", error)) << "a folder there already is fine";

    EXPECT_FALSE(MakeFolder(temp.path() / "a" / "b", error));
    EXPECT_TRUE(IsMissingFolder(error)) << error.message;

    WriteNew(temp.path() / "file", "");
    // Cleared so that a code left over from the failed call above cannot satisfy the checks that
    // follow.
    error = {};
    EXPECT_FALSE(MakeFolder(temp.path() / "file", error));
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(IsMissingFolder(error)) << error.message;
}

TEST(Platform, RenameReplacingTakesThePlaceOfAnExistingFile) {
    TempDirectory temp;
    const auto target = temp.path() / "target.jpg";
    // The source file uses the leading-dot, .part name of a file in progress.
    const auto part = temp.path() / ".target.jpg.part";
    WriteNew(target, "old");
    WriteNew(part, "new");
    SystemError error;
    ASSERT_TRUE(RenameReplacing(part, target, error)) << error.message;
    EXPECT_EQ(ContentOf(target), "new");
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_FALSE(RenameReplacing(temp.path() / "gone", target, error));
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.message.empty());
}

TEST(Platform, ReadRegularFileRefusesWhatIsNotOne) {
    TempDirectory temp;
    std::vector<unsigned char> bytes{1, 2, 3};
    // A failed read empties bytes even though it held {1, 2, 3} beforehand.
    EXPECT_FALSE(ReadRegularFile(temp.path(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadRegularFile(temp.path() / "missing", bytes));
    WriteNew(temp.path() / "empty", "");
    EXPECT_TRUE(ReadRegularFile(temp.path() / "empty", bytes));
    EXPECT_TRUE(bytes.empty());
    WriteNew(temp.path() / "four", "1234");
    // The last argument is a size limit: a four-byte file is read with a limit of 4 but refused
    // with 3, and bytes is emptied.
    EXPECT_TRUE(ReadRegularFile(temp.path() / "four", bytes, 4));
    EXPECT_FALSE(ReadRegularFile(temp.path() / "four", bytes, 3)) << "larger than allowed";
    EXPECT_TRUE(bytes.empty());
}

TEST(Platform, ExecutableDirectoryHoldsTheRunningProgram) {
    const std::filesystem::path folder = FilePath(ExecutableDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << ExecutableDirectory();
    // Depends on the build copying data.db beside the test program.
    EXPECT_TRUE(std::filesystem::exists(folder / "data.db")) << "the build copies data.db there";
}

}  // namespace
}  // namespace miyoutong
