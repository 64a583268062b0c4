// miyoutong-cli on what only POSIX systems have: interrupts by signal, a pseudo-terminal, a
// full disk (/dev/full), a folder it may not write (a read-only mount, another user), and a stack
// limit that keeps threads from starting.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_threads_cannot_start.h"
#include "support/made_up_site.h"
#include "support/run_program.h"
#include "support/temp_directory.h"
#include "support/wait_for.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ChildStreams;
using testing_support::FullPage;
using testing_support::GoodPhoto;
using testing_support::kBound;
using testing_support::kHeader;
using testing_support::kSearchPath;
using testing_support::Lines;
using testing_support::Pages;
using testing_support::PhotoBytes;
using testing_support::ReadWholeFile;
using testing_support::ScriptedConnection;
using testing_support::ScriptedResponse;
using testing_support::Site;
using testing_support::Start;
using testing_support::Started;
using testing_support::TempDirectory;
using testing_support::Wait;
using testing_support::WaitFor;

TEST(CliInterrupts, SignalDuringTheWalkKeepsTheRowsFound) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Pages 1 and 2 answer; page 3 never does.
        Site site([](ScriptedConnection& c, int page, const std::string& base) {
            page <= 2 ? FullPage(c, page, base) : void(c.Pause(60s));
        });
        TempDirectory io;
        Started started = Start(io, {"search", "--host", site.Host(), "--gender", "1"});
        ASSERT_TRUE(started.child.Started());
        // Rows are written page by page, so the first two pages are there while page 3 waits.
        ASSERT_TRUE(
            WaitFor([&] { return Lines(ReadWholeFile(started.out)).size() == 41; }, kBound));
        ASSERT_TRUE(WaitFor([&] { return site.Hits(kSearchPath) == 3; }, kBound));
        started.child.Signal(signal);
        EXPECT_EQ(Wait(started.child, kBound), 128 + signal);
        const auto lines = Lines(ReadWholeFile(started.out));
        ASSERT_EQ(lines.size(), 41u);
        EXPECT_TRUE(lines.back().starts_with("39\t219\t")) << lines.back();
        EXPECT_NE(ReadWholeFile(started.err).find("interrupted"), std::string::npos);
    }
}

TEST(CliInterrupts, SignalDuringTheDownloadLeavesNoPartFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Photos 100 to 104 come at once; the others send half their bytes and stall.
        Site site(Pages(1), [](ScriptedConnection& c, int id) {
            if (id < 105) {
                return GoodPhoto(c, id);
            }
            const std::string answer = ScriptedResponse(200, PhotoBytes(id));
            c.Send(answer.substr(0, answer.size() / 2));
            c.Pause(60s);
        });
        TempDirectory dir, io;
        Started started =
            Start(io, {"search", "--host", site.Host(), "--gender", "1", "--download", dir.str()});
        ASSERT_TRUE(started.child.Started());
        // Rows are written as their photos are done, in order: header and photos 100 to 104.
        ASSERT_TRUE(WaitFor([&] { return Lines(ReadWholeFile(started.out)).size() == 6; }, kBound));
        ASSERT_TRUE(WaitFor([&] { return site.Hits("/photo/108.jpg") == 1; }, kBound));
        started.child.Signal(signal);
        EXPECT_EQ(Wait(started.child, kBound), 128 + signal);
        const auto lines = Lines(ReadWholeFile(started.out));
        ASSERT_EQ(lines.size(), 21u) << "every row found is written";
        EXPECT_TRUE(lines[5].ends_with("\t下载完成\t" + dir.str() + "/f/104.jpg")) << lines[5];
        for (size_t i = 6; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].ends_with("\t等待下载\t")) << lines[i];
        }
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"f/100.jpg", "f/101.jpg", "f/102.jpg",
                                                         "f/103.jpg", "f/104.jpg"}));
    }
}

// A full disk ends the command at once with exit code 1, whatever it was writing.
TEST(CliFullDisk, OutputThatCannotBeWrittenEndsTheCommand) {
    Site site(Pages(1));
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"search", "--host", site.Host(), "--gender", "1"},
         "cannot write standard output: No space left on device"},
        {{"fetch", site.Url("/hello")}, "No space left"},
        {{"parse", MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html"}, "No space left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDirectory io;
        Started started = Start(io, c.args, "/dev/full");
        ASSERT_TRUE(started.child.Started());
        EXPECT_EQ(Wait(started.child, kBound), 1);
        const std::string err = ReadWholeFile(started.err);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

// A download folder the program may not write, made so for real: a read-only mount (in a mount
// namespace of the command's own) and a user who is not the folder's owner. The download ends
// at the first photo with the system's own reason. Both need root, which the tests have here.
TEST(CliUnwritableFolder, DownloadEndsAtTheFirstPhotoWithTheSystemsReason) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a folder unwritable for real needs root";
    }
    Site site(Pages(1));
    TempDirectory io;
    const std::string photos = (io.path() / "photos").string();
    std::filesystem::create_directories(photos);
    std::filesystem::permissions(io.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(photos, std::filesystem::perms(0755));
    const std::vector<std::string> search = {MIYOUTONG_CLI, "search", "--host", site.Host(),
                                             "--gender",    "1",      "--jobs", "1",
                                             "--download",  photos};
    const struct {
        const char* name;
        std::vector<std::string> prefix;
        std::string reason;
    } cases[] = {
        {"read-only mount",
         {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
          "mount -o bind,ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh", photos},
         "cannot make the folder " + photos + "/f: Read-only file system"},
        {"another user's folder",
         {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
         "cannot make the folder " + photos + "/f: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args(c.prefix.begin() + 1, c.prefix.end());
        args.insert(args.end(), search.begin(), search.end());
        const int firstBefore = site.Hits("/photo/100.jpg");
        ChildProcess child(c.prefix[0], args,
                           ChildStreams().Out(io.path() / "out").Err(io.path() / "err"));
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(Wait(child, kBound), 1);
        const std::string err = ReadWholeFile(io.path() / "err");
        EXPECT_NE(err.find("photo of member 100: " + c.reason + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find("the folder takes no photo: the rest are not fetched"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("photos 0 saved, "), std::string::npos) << err;
        EXPECT_EQ(site.Hits("/photo/100.jpg") - firstBefore, 1);
        // The one worker may have asked for the next photo while the first was judged; none after.
        EXPECT_EQ(site.Hits("/photo/103.jpg"), 0) << "photos fetched after the fault";
        const auto lines = Lines(ReadWholeFile(io.path() / "out"));
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_TRUE(lines[1].ends_with("\t下载失败\t")) << lines[1];
        EXPECT_TRUE(lines[20].ends_with("\t等待下载\t")) << lines[20];
        EXPECT_TRUE(std::filesystem::is_empty(photos));
    }
}

// The controlling side of a pseudo-terminal; the program writes to the other side by its name.
class PseudoTerminal {
public:
    PseudoTerminal() : fd_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) {
            name_ = ::ptsname(fd_);
        }
    }
    ~PseudoTerminal() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& Name() const { return name_; }

    // What the program wrote until it ended (or `bound` passed); line ends as it wrote them.
    std::string ReadUntilEnd(ChildProcess& child, std::chrono::milliseconds bound) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        bool ended = false;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready = {fd_, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;  // every writer has gone
                }
                text.append(buffer, static_cast<size_t>(n));
            } else if (ended) {
                break;
            } else {
                ended = child.WaitFor(std::chrono::milliseconds(0)).has_value();
            }
        }
        std::string lines;
        for (const std::string& line : Lines(text)) {
            lines += line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
            lines += '\n';
        }
        return lines;
    }

private:
    int fd_;
    std::string name_;
};

// What a terminal shows of a line: the text after its last carriage return, with the escape
// sequences that clear the line left out.
std::string ShownLine(const std::string& line) {
    std::string shown =
        line.substr(line.rfind('\r') == std::string::npos ? 0 : line.rfind('\r') + 1);
    for (size_t at = shown.find("\033[K"); at != std::string::npos; at = shown.find("\033[K")) {
        shown.erase(at, 3);
    }
    return shown;
}

TEST(CliTerminal, OnATerminalEveryRowStartsALineOfItsOwn) {
    Site site(Pages(2));
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Name().empty());
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download);
        TempDirectory dir;
        std::vector<std::string> args = {"search", "--host", site.Host(), "--gender", "1"};
        if (download) {
            args.insert(args.end(), {"--download", dir.str()});
        }
        ChildProcess child(MIYOUTONG_CLI, args,
                           ChildStreams().Out(terminal.Name()).Err(terminal.Name()));
        ASSERT_TRUE(child.Started());
        const std::string shown = terminal.ReadUntilEnd(child, kBound);
        EXPECT_EQ(Wait(child, kBound), 0);
        std::vector<std::string> rows;
        for (const std::string& line : Lines(shown)) {
            if (line.find('\t') != std::string::npos) {
                rows.push_back(ShownLine(line));
            }
        }
        ASSERT_EQ(rows.size(), 41u) << shown;
        EXPECT_EQ(rows[0] + "\n", kHeader);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_TRUE(rows[i].starts_with(std::to_string(i - 1) + "\t")) << rows[i];
        }
        // The progress line was there: the rows were written over it.
        EXPECT_NE(shown.find(download ? "photo " : "page 2/55"), std::string::npos) << shown;
    }
}

// No photo thread can start: the rows found are written, the reason said, the exit code 1.
TEST(CliThreads, PhotoThreadsThatCannotStartLoseNoRow) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's own runtime cannot start in a child whose stack limit is "
                    "larger than the address space; the plain and ASan builds run this test";
#endif
    Site site(Pages(2));
    TempDirectory dir, io;
    std::optional<Started> started;
    {
        testing_support::ChildThreadsCannotStart noThreads;
        started.emplace(Start(io, {"search", "--host", site.Host(), "--gender", "1", "--download",
                                   dir.str(), "--jobs", "4"}));
    }
    ASSERT_TRUE(started->child.Started());
    EXPECT_EQ(Wait(started->child, kBound), 1);
    const auto lines = Lines(ReadWholeFile(started->out));
    ASSERT_EQ(lines.size(), 41u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].ends_with("\t等待下载\t")) << lines[i];
    }
    const std::string err = ReadWholeFile(started->err);
    EXPECT_NE(err.find("cannot start the photo download ("), std::string::npos) << err;
    EXPECT_NE(err.find("40 members; photos 0 saved"), std::string::npos) << err;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{});
    EXPECT_EQ(site.Hits("/photo/100.jpg"), 0);
}

}  // namespace
}  // namespace miyoutong
