// The row formats of miyoutong-cli: which fields get quoted, escaped or guarded.

#include <gtest/gtest.h>

#include <array>

#include "cli/row_format.h"
#include "text/gbk.h"

namespace miyoutong::cli {
namespace {

// Column headers for the start line; kKeys names the same three columns in JSON.
constexpr std::array<std::string_view, 3> kNames = {"序号", "昵称", "状态"};
constexpr std::array<std::string_view, 3> kKeys = {"index", "nickname", "state"};
// Only the middle column, the nickname, counts as text from the service, so only that column takes
// the formula guard.
constexpr std::array<bool, 3> kFromService = {false, true, false};

// Builds one line of three cells with "7" first. The field goes into the middle cell when
// fromService is set, else into the last cell, and "x" fills the other one. Cells are handed over
// in GBK and the default output is UTF-8, so the expected lines are plain UTF-8.
std::string LineOf(OutputStyle style, const std::string& utf8Field, bool fromService = true) {
    const RowFormatter formatter(style, kNames, kKeys, kFromService);
    const std::array<std::string, 3> cells = {"7", Utf8ToGbk(fromService ? utf8Field : "x"),
                                              Utf8ToGbk(fromService ? "x" : utf8Field)};
    return formatter.Line(cells);
}

TEST(RowFormat, FieldsThatNeedQuotingOrEscaping) {
    struct Case {
        std::string field;
        std::string csv;  // the middle field of a CSV line
        std::string tsv;  // the middle field of a TSV line
    };
    const Case cases[] = {
        {"plain 文本", "plain 文本", "plain 文本"},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"a\rb", "\"a\rb\"", "a\\rb"},
        {"a\nb", "\"a\nb\"", "a\\nb"},
        {"a\tb", "a\tb", "a\\tb"},
        {"a\\b", "a\\b", "a\\\\b"},
        {"=1+2", "'=1+2", "=1+2"},
        {"+1", "'+1", "+1"},
        {"-1", "'-1", "-1"},
        {"@sum", "'@sum", "@sum"},
        {"\tx", "'\tx", "\\tx"},
        {"\rx", "\"'\rx\"", "\\rx"},
        {"=HYPERLINK(\"u\",\"t\")", "\"'=HYPERLINK(\"\"u\"\",\"\"t\"\")\"",
         "=HYPERLINK(\"u\",\"t\")"},
        {"a=b", "a=b", "a=b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(LineOf({RowFormat::Csv}, c.field), "7," + c.csv + ",x\n");
        EXPECT_EQ(LineOf({RowFormat::Tsv}, c.field), "7\t" + c.tsv + "\tx\n");
        // Raw cells: the same quoting, no apostrophe.
        const std::string raw = LineOf({RowFormat::Csv, false, false, true}, c.field);
        // The raw expectation is the guarded CSV field without its guard. The apostrophe is
        // dropped only where a guard sits: at 0, or at 1 inside quotes. For "\rx" the quoted
        // "'\rx" becomes the quoted "\rx". For say "hi" the find gives npos and nothing is erased.
        const bool quoted = c.csv.starts_with('"');
        std::string expected = c.csv;
        if (const size_t apostrophe = expected.find('\''); apostrophe == (quoted ? 1u : 0u)) {
            expected.erase(apostrophe, 1);
        }
        EXPECT_EQ(raw, "7," + expected + ",x\n");
    }
}

TEST(RowFormat, OnlyCellsFromTheServiceAreGuarded) {
    // The same formula text in one of the program's own columns stays as it is.
    EXPECT_EQ(LineOf({RowFormat::Csv}, "=ours", false), "7,x,=ours\n");
    EXPECT_EQ(LineOf({RowFormat::Csv}, "=theirs", true), "7,'=theirs,x\n");
}

TEST(RowFormat, GbkOutputKeepsTheBytesAndEscapesOnlyWholeCharacters) {
    // 0x5C is a backslash alone, and the trail byte of many GBK characters (here 0x955C).
    const std::string trailBackslash = "\x95\x5C";
    const OutputStyle gbkTsv{RowFormat::Tsv, true};
    const RowFormatter formatter(gbkTsv, kNames, kKeys, kFromService);
    // The expected line keeps 0x95 0x5C whole as one character and doubles the lone backslash
    // after it. It passes 0xFF through and escapes the tab that follows.
    const std::array<std::string, 3> cells = {"1", trailBackslash + "\\" + "\xFF" + "\t", "x"};
    EXPECT_EQ(formatter.Line(cells), "1\t" + trailBackslash + "\\\\\xFF\\t\tx\n");
    EXPECT_EQ(formatter.Start(), Gbk("序号\t昵称\t状态\n"));
    // The third flag asks for a byte-order mark, which goes before the UTF-8 header.
    EXPECT_EQ(RowFormatter({RowFormat::Csv, false, true}, kNames, kKeys, kFromService).Start(),
              "\xEF\xBB\xBF序号,昵称,状态\n");
}

TEST(RowFormat, JsonLines) {
    const RowFormatter formatter({RowFormat::Jsonl}, kNames, kKeys, kFromService);
    // JSON lines start with no header line.
    EXPECT_EQ(formatter.Start(), "");
    const std::array<std::string, 3> cells = {"1", Gbk("小\"美\\\n") + "\x01", "="};
    EXPECT_EQ(formatter.Line(cells),
              "{\"index\":\"1\",\"nickname\":\"小\\\"美\\\\\\n\\u0001\",\"state\":\"=\"}\n");
}

}  // namespace
}  // namespace miyoutong::cli
