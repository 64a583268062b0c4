#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cli/command.h"
#include "platform/file_bytes.h"
#include "platform/large_buffer.h"
#include "rows/row_format.h"
#include "search/member_entry_pattern.h"
#include "search/page_cut.h"
#include "search/regex_holder.h"
#include "text/gbk.h"

namespace miyoutong::cli {

namespace {

constexpr size_t kOutputChunk = 1 << 20;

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
        FileBytes input;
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
