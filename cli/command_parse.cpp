#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cli/command.h"
#include "cli/row_format.h"
#include "search/member_entry_pattern.h"
#include "search/page_cut.h"
#include "search/regex_holder.h"
#include "text/gbk.h"

namespace miyoutong::cli {

namespace {

// The bytes of a file ("-" or empty: standard input): a regular file is mapped, anything else
// read whole.
class Input {
public:
    Input() = default;
    ~Input() {
        if (mapped_ != nullptr) {
            ::munmap(mapped_, size_);
        }
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // False with errno set when the file cannot be read, a folder included.
    bool Open(const std::string& path) {
        const bool isStdin = path.empty() || path == "-";
        const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        struct stat info = {};
        bool ok = false;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            size_ = static_cast<size_t>(info.st_size);
            void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (map != MAP_FAILED) {
                mapped_ = map;
                bytes_ = std::string_view(static_cast<const char*>(map), size_);
                ok = true;
            }
        }
        if (mapped_ == nullptr) {
            ok = ReadAll(fd);
        }
        const int error = errno;
        if (!isStdin) {
            ::close(fd);
        }
        errno = error;
        return ok;
    }

    std::string_view Bytes() const { return bytes_; }

private:
    bool ReadAll(int fd) {
        char buffer[1 << 16];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                bytes_ = read_;
                return n == 0;
            }
            read_.append(buffer, static_cast<size_t>(n));
        }
    }

    void* mapped_ = nullptr;
    size_t size_ = 0;
    std::string read_;
    std::string_view bytes_;
};

constexpr size_t kOutputChunk = 1 << 20;

// Memory for a text of megabytes, untouched until written, in huge pages where the system has
// them: one page fault then brings 2 MB instead of 4 KB, and a page of 20,000 entries would
// otherwise fault thousands of times.
class LargeBuffer {
public:
    explicit LargeBuffer(size_t size) : size_(size) {
        void* memory =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        ::madvise(memory, size_, MADV_HUGEPAGE);
        data_ = static_cast<char*>(memory);
    }
    ~LargeBuffer() { ::munmap(data_, size_); }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* data() { return data_; }

private:
    size_t size_;
    char* data_ = nullptr;
};

}  // namespace

// Parses a result page as the page walk does (or, with --block, a member block) and prints
// member ID, nickname, age, region, integrity value and photo URL of each entry, tab-separated.
// Input without a member entry fails, unless it is the no-result page.
// The groups are written straight from the decoded page: the same text the result list would
// hold, without the round trip through GBK.
CommandRun DefineParse(CLI::App& command) {
    struct Options {
        std::string path;
        bool block = false;
    };
    auto options = std::make_shared<Options>();
    command.add_option("FILE", options->path, "the saved page (default or '-': standard input)");
    command.add_flag("--block", options->block,
                     "the input is a member block already cut out of its page");
    return [options] {
        Input input;
        if (!input.Open(options->path)) {
            const std::string name = options->path.empty() ? "-" : options->path;
            return Failure("cannot read '" + name + "': " + std::strerror(errno));
        }
        std::string_view block = input.Bytes();
        if (!options->block) {
            if (HoldsNoResultText(block)) {
                return kNoResult;
            }
            block = MemberBlockOf(block);
        }
        RegexHolder regex;
        if (!regex.Create()) {
            return Failure("cannot compile the member-entry pattern");
        }
        LargeBuffer decoded(3 * block.size() + 24);
        const std::string_view text(decoded.data(), WriteGbkAsUtf8(block, decoded.data()));
        std::string out;
        out.reserve(kOutputChunk + 4096);
        bool written = true;
        size_t entries = 0;
        regex.ForEachMatch(
            text,
            [&out, &written, &entries](RegexHolder::Groups groups) {
                ++entries;
                for (size_t i = 0; i < kPageColumns.size(); ++i) {
                    if (i > 0) {
                        out += '\t';
                    }
                    const auto group = static_cast<size_t>(kPageColumns[i].group);
                    if (group < groups.size()) {
                        AppendTsvUtf8(out, groups[group]);
                    }
                }
                out += '\n';
                if (out.size() >= kOutputChunk && written) {
                    written = WriteOut(stdout, out);
                    out.clear();
                }
            },
            RegexHolder::Subject::ValidUtf8);
        if (!written || !WriteOut(stdout, out)) {
            return kFailure;
        }
        // A result page holds members or says there are none; anything else is another page.
        if (entries == 0) {
            const std::string name = options->path.empty() || options->path == "-"
                                         ? "standard input"
                                         : "'" + options->path + "'";
            return Failure(name + (options->block ? " holds no member entry"
                                                  : " is no result page: it holds neither member "
                                                    "entries nor the no-result text"));
        }
        return kSuccess;
    };
}

}  // namespace miyoutong::cli
