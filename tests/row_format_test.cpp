// The row formats of the CLI and of the window's copy and export: which fields get quoted,
// escaped or guarded.

#include <gtest/gtest.h>

#include <array>

#include "rows/result_rows.h"
#include "rows/row_format.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

constexpr std::array<std::string_view, 3> kNames = {"序号", "昵称", "状态"};
constexpr std::array<std::string_view, 3> kKeys = {"index", "nickname", "state"};
constexpr std::array<bool, 3> kFromService = {false, true, false};

std::string LineOf(OutputStyle style, const std::string& utf8Field, bool fromService = true) {
    const RowFormatter formatter(style, kNames, kKeys, kFromService);
    const std::array<std::string, 3> cells = {"7", Utf8ToGbk(fromService ? utf8Field : "x"),
                                              Utf8ToGbk(fromService ? "x" : utf8Field)};
    return formatter.Line(cells);
}

// The same text without the apostrophe of the formula guard (at the start, or behind the quote).
std::string Unguarded(std::string field) {
    const size_t at = field.starts_with('"') ? 1 : 0;
    if (field.size() > at && field[at] == '\'') {
        field.erase(at, 1);
    }
    return field;
}

TEST(RowFormat, FieldsThatNeedQuotingOrEscaping) {
    struct Case {
        std::string field;
        std::string csv;    // the middle field of a CSV line
        std::string tsv;    // the middle field of a TSV line
        std::string sheet;  // the middle field of a spreadsheet TSV line
    };
    const Case cases[] = {
        {"plain 文本", "plain 文本", "plain 文本", "plain 文本"},
        {"a,b", "\"a,b\"", "a,b", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\rb", "\"a\rb\"", "a\\rb", "\"a\rb\""},
        {"a\nb", "\"a\nb\"", "a\\nb", "\"a\nb\""},
        {"a\tb", "a\tb", "a\\tb", "\"a\tb\""},
        {"a\\b", "a\\b", "a\\\\b", "a\\b"},
        {"f\\12345.jpg", "f\\12345.jpg", "f\\\\12345.jpg", "f\\12345.jpg"},
        {"=1+2", "'=1+2", "=1+2", "'=1+2"},
        {"+1", "'+1", "+1", "'+1"},
        {"-1", "'-1", "-1", "'-1"},
        {"@sum", "'@sum", "@sum", "'@sum"},
        {"\tx", "'\tx", "\\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\"", "\\rx", "\"'\rx\""},
        {"=HYPERLINK(\"u\",\"t\")", "\"'=HYPERLINK(\"\"u\"\",\"\"t\"\")\"",
         "=HYPERLINK(\"u\",\"t\")", "\"'=HYPERLINK(\"\"u\"\",\"\"t\"\")\""},
        {"a=b", "a=b", "a=b", "a=b"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(LineOf({RowFormat::Csv}, c.field), "7," + c.csv + ",x\n");
        EXPECT_EQ(LineOf({RowFormat::Tsv}, c.field), "7\t" + c.tsv + "\tx\n");
        EXPECT_EQ(LineOf({RowFormat::SpreadsheetTsv}, c.field), "7\t" + c.sheet + "\tx\n");
        // Raw cells: the same quoting, no apostrophe.
        EXPECT_EQ(LineOf({RowFormat::Csv, false, false, true}, c.field),
                  "7," + Unguarded(c.csv) + ",x\n");
        EXPECT_EQ(LineOf({RowFormat::SpreadsheetTsv, false, false, true}, c.field),
                  "7\t" + Unguarded(c.sheet) + "\tx\n");
    }
}

TEST(RowFormat, OnlyCellsFromTheServiceAreGuarded) {
    EXPECT_EQ(LineOf({RowFormat::Csv}, "=ours", false), "7,x,=ours\n");
    EXPECT_EQ(LineOf({RowFormat::Csv}, "=theirs", true), "7,'=theirs,x\n");
    EXPECT_EQ(LineOf({RowFormat::SpreadsheetTsv}, "=ours", false), "7\tx\t=ours\n");
    EXPECT_EQ(LineOf({RowFormat::SpreadsheetTsv}, "=theirs", true), "7\t'=theirs\tx\n");
}

TEST(RowFormat, GbkOutputKeepsTheBytesAndEscapesOnlyWholeCharacters) {
    // 0x5C is a backslash alone, and the trail byte of many GBK characters (here 0x955C).
    const std::string trailBackslash = "\x95\x5C";
    const OutputStyle gbkTsv{RowFormat::Tsv, true};
    const RowFormatter formatter(gbkTsv, kNames, kKeys, kFromService);
    const std::array<std::string, 3> cells = {"1", trailBackslash + "\\" + "\xFF" + "\t", "x"};
    EXPECT_EQ(formatter.Line(cells), "1\t" + trailBackslash + "\\\\\xFF\\t\tx\n");
    EXPECT_EQ(formatter.Start(), Gbk("序号\t昵称\t状态\n"));
    EXPECT_EQ(RowFormatter({RowFormat::Csv, false, true}, kNames, kKeys, kFromService).Start(),
              "\xEF\xBB\xBF序号,昵称,状态\n");
}

// The result list's own columns: the window's titles in the header line, and the guard on the
// seven columns taken from the page, not on the index, the download state or the saved path.
TEST(ResultRows, HeaderAndGuardFollowTheColumns) {
    ResultRow row;
    for (ResultRow::size_type i = 0; i < row.size(); ++i) {
        row[i] = "=" + std::to_string(i);
    }
    const ResultRow rows[] = {row};
    EXPECT_EQ(ResultRowsText({RowFormat::Csv, false, true}, rows),
              "\xEF\xBB\xBF序号,会员ID,昵称,年龄,地区,诚信值,相片地址,是否已下载,保存地址\n"
              "=0,'=1,'=2,'=3,'=4,'=5,'=6,=7,=8\n");
    EXPECT_EQ(ResultRowsText({RowFormat::SpreadsheetTsv}, rows),
              "序号\t会员ID\t昵称\t年龄\t地区\t诚信值\t相片地址\t是否已下载\t保存地址\n"
              "=0\t'=1\t'=2\t'=3\t'=4\t'=5\t'=6\t=7\t=8\n");
    EXPECT_EQ(ResultRowsText({RowFormat::Jsonl}, {}), "");
}

TEST(RowFormat, JsonLines) {
    const RowFormatter formatter({RowFormat::Jsonl}, kNames, kKeys, kFromService);
    EXPECT_EQ(formatter.Start(), "");
    const std::array<std::string, 3> cells = {"1", Gbk("小\"美\\\n") + "\x01", "="};
    EXPECT_EQ(formatter.Line(cells),
              "{\"index\":\"1\",\"nickname\":\"小\\\"美\\\\\\n\\u0001\",\"state\":\"=\"}\n");
}

}  // namespace
}  // namespace miyoutong
