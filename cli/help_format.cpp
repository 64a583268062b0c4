/*
 * Lays out CLI11 help text for a terminal. HelpFormatter overrides the option, subcommand,
 * description and footer pieces so each is word-wrapped to a width counted in terminal columns,
 * with wide East Asian characters taking two. Option and subcommand rows go through TwoColumns,
 * which indents the name and wraps the description into the space right of the name column.
 * HelpWidth takes the width from the terminal, then COLUMNS, then 80, and the constructor raises
 * anything below 40.
 */
#include "cli/help_format.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/console.h"

namespace miyoutong::cli {

namespace {

constexpr std::size_t kGap = 2;
constexpr std::size_t kIndent = 2;
// A floor on the width, so that a very narrow terminal still leaves room for a name column and the
// descriptions beside it.
constexpr std::size_t kNarrowest = 40;

// Counts as two columns: Hangul Jamo, the CJK and Yi blocks, Hangul syllables, compatibility
// ideographs, CJK compatibility forms, fullwidth forms, and every code point from 0x20000 up.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// Columns a UTF-8 text takes on a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte. Below 0xC0 (ASCII, or a stray continuation
        // byte) it is 1, below 0xE0 it is 2, below 0xF0 it is 3, and otherwise 4. For 中 (E4 B8 AD)
        // the length is 3 and the lead keeps 0x04; the two continuation bytes then build 0x4E2D,
        // which is wide.
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // A sequence cut off by the end of the text is decoded from the bytes there are; i still
        // moves on by the full length, which ends the loop.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        width += IsWide(c) ? 2 : 1;
        i += length;
    }
    return width;
}

// The words of `text` in lines of at most `width` columns (a longer word has a line of its own);
// a line feed in the text starts a new line.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= so that an empty text, or one ending in a line feed, still yields a final
    // empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t lineWidth = 0;
        for (std::size_t at = start; at < end;) {
            const std::size_t space = std::min(text.find(' ', at), end);
            const std::string_view word = text.substr(at, space - at);
            at = space + 1;
            // Runs of spaces give empty words, which are skipped, so several spaces become one.
            if (word.empty()) {
                continue;
            }
            const std::size_t wordWidth = DisplayWidth(word);
            // Only a non-empty line is broken, so a word wider than `width` is put on a fresh line
            // and stands there alone.
            if (!line.empty() && lineWidth + 1 + wordWidth > width) {
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
            }
            line += (line.empty() ? "" : " ") + std::string(word);
            lineWidth += (lineWidth == 0 ? 0 : 1) + wordWidth;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Paragraphs(std::string_view text, std::size_t width) {
    std::string out;
    for (const std::string& line : Wrap(text, width)) {
        out += line + "\n";
    }
    return out;
}

}  // namespace

// The name column is a third of the width, at most 32: 26 at 80 columns and 32 at 120.
HelpFormatter::HelpFormatter(std::size_t width) : width_(std::max(width, kNarrowest)) {
    column_width(std::min<std::size_t>(32, width_ / 3));
    label("SUBCOMMAND", "COMMAND");
    label("Subcommands", "Commands");
    label("Positionals", "Arguments");
}

std::string HelpFormatter::TwoColumns(const std::string& left, const std::string& text) const {
    const std::size_t column = get_column_width();
    const std::string name = std::string(kIndent, ' ') + left;
    std::string out = name;
    std::size_t used = DisplayWidth(name);
    if (text.empty()) {
        return out + "\n";
    }
    // Beside the name when there is room for the gap, else from the next line.
    if (used + kGap > column) {
        out += "\n";
        used = 0;
    }
    bool first = true;
    for (const std::string& line : Wrap(text, width_ - column)) {
        if (!first) {
            used = 0;
        }
        // Once the name fits with its gap, column - used is at least 2. For a column of 26 and "
        // --gender V" (12 columns), 14 spaces follow; each later wrapped line is indented by the
        // whole column.
        out += std::string(column - used, ' ') + line + "\n";
        first = false;
    }
    return out;
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
    return TwoColumns(make_option_name(option, isPositional) + make_option_opts(option),
                      make_option_desc(option));
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
    return TwoColumns(command->get_display_name(true), command->get_description());
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    return Paragraphs(app->get_description(), width_);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    return app->get_footer().empty() ? std::string() : Paragraphs(app->get_footer(), width_);
}

std::size_t HelpWidth() {
    // The terminal's own width wins over COLUMNS. A COLUMNS value that is not a positive number
    // falls through to 80.
    if (const int columns = TerminalColumns(kStandardOutput); columns > 0) {
        return static_cast<std::size_t>(columns);
    }
    if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
        const long value = std::strtol(columns, nullptr, 10);
        if (value > 0) {
            return static_cast<std::size_t>(value);
        }
    }
    return 80;
}

}  // namespace miyoutong::cli
