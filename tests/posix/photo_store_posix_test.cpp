// Saving and reading photos against what only POSIX systems have: FIFOs, symbolic links, file
// modes from the umask, a file-size limit.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "photos/photo_store.h"
#include "support/run_program.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::TempDirectory;

std::string FileText(const std::filesystem::path& path) {
    return testing_support::ReadWholeFile(path);
}

// A FIFO nobody writes to, put where a photo was saved.
TEST(PhotoStorePosix, AFifoGivesEmptyBytes) {
    TempDirectory dir;
    const auto fifo = dir.path() / "fifo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(fifo.string()), Bytes{});
}

// The user's umask decides the mode of a saved photo, as for any file the user makes.
TEST(PhotoStorePosix, SavedPhotoTakesTheModeTheUmaskGives) {
    TempDirectory dir;
    const std::string path = (dir.path() / "a.jpg").string();
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const mode_t previous = ::umask(mask);
        const bool saved = SaveFileAtomically(path, Bytes{1}).Saved();
        ::umask(previous);
        ASSERT_TRUE(saved);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

// Links planted under a photo's temporary name, to a file and to nothing: the save writes
// through neither.
TEST(PhotoStorePosix, SaveWritesThroughNoLinkAtTheTemporaryName) {
    TempDirectory dir;
    std::filesystem::create_directories(dir.path() / "f");
    std::ofstream(dir.path() / "outside") << "untouched";
    std::filesystem::create_symlink(dir.path() / "outside", dir.path() / "f" / ".14.jpg.part");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "f" / ".15.jpg.part");
    for (const char* name : {"14.jpg", "15.jpg"}) {
        ASSERT_TRUE(SaveFileAtomically((dir.path() / "f" / name).string(), ToBytes("photo")));
        EXPECT_EQ(FileText(dir.path() / "f" / name), "photo");
    }
    EXPECT_EQ(FileText(dir.path() / "outside"), "untouched");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"f/14.jpg", "f/15.jpg", "outside"}));
}

// A write that fails part-way (here: the file-size limit, with its signal ignored) fails the
// save, keeps the old photo whole and leaves no temporary file.
TEST(PhotoStorePosix, FailedWriteKeepsTheOldPhotoAndLeavesNoTemporaryFile) {
    TempDirectory dir;
    const auto photo = dir.path() / "m" / "5.jpg";
    ASSERT_TRUE(SaveFileAtomically(photo.string(), ToBytes("old photo")));
    const Bytes large(64 * 1024, 'n');

    SaveOutcome saved;
    {
        rlimit previousLimit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previousLimit;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = SaveFileAtomically(photo.string(), large);
        ::setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_FALSE(saved);
    // The reason is the write's own: the file grew past the limit.
    EXPECT_EQ(saved.failedStep, SaveOutcome::Step::Write);
    EXPECT_EQ(saved.error.code, EFBIG) << saved.error.message;
    EXPECT_TRUE(saved.FolderFailed());
    EXPECT_EQ(FileText(photo), "old photo");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"m/5.jpg"}));
    // With the limit gone the same save goes through.
    ASSERT_TRUE(SaveFileAtomically(photo.string(), large));
    EXPECT_EQ(ReadWholeFile(photo.string()), large);
}

}  // namespace
}  // namespace miyoutong
