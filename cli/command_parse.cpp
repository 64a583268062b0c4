#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/row_format.h"
#include "common/gbk.h"
#include "search/member_entry_pattern.h"
#include "search/page_cut.h"
#include "search/regex_holder.h"

namespace miyoutong::cli {

namespace {

// The whole file ("-" or empty: standard input); false with errno set when it cannot be read,
// a folder included.
bool ReadAll(const std::string& path, std::string& out) {
    const bool isStdin = path.empty() || path == "-";
    const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    const int readError = errno;
    if (!isStdin) {
        ::close(fd);
    }
    errno = readError;
    return ok;
}

}  // namespace

// Parses a result page as the page walk does (or, with --block, a member block) and prints
// member ID, nickname, age, region, integrity value and photo URL of each entry, tab-separated.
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
        std::string input;
        if (!ReadAll(options->path, input)) {
            const std::string name = options->path.empty() ? "-" : options->path;
            return Failure("cannot read '" + name + "': " + std::strerror(errno));
        }
        if (!options->block) {
            if (HoldsNoResultText(input)) {
                return kNoResult;
            }
            input = CutMemberBlock(input);
        }
        RegexHolder regex;
        if (!regex.Create()) {
            return Failure("cannot compile the member-entry pattern");
        }
        const std::string text = GbkToUtf8(input);
        std::string out;
        out.reserve(text.size() / 2);
        regex.ForEachMatch(
            text,
            [&out](RegexHolder::Groups groups) {
                for (size_t column = 0; column < kColumnGroups.size(); ++column) {
                    if (column > 0) {
                        out += '\t';
                    }
                    const auto group = static_cast<size_t>(kColumnGroups[column]);
                    if (group < groups.size()) {
                        AppendTsvUtf8(out, groups[group]);
                    }
                }
                out += '\n';
            },
            RegexHolder::Subject::ValidUtf8);
        return WriteOut(stdout, out) ? kSuccess : kFailure;
    };
}

}  // namespace miyoutong::cli
