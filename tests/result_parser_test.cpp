/*
 * Checks that ParseResultBlock turns GBK member entries into list rows, and checks the RegexHolder
 * it matches with and the CLI's parse command. EntryHtml builds an entry's HTML in UTF-8 and
 * converts it to GBK, the form the parser receives. ParseResultBlock writes rows and the count
 * label into a MemoryControlSurface, or a subclass that logs the writes. RegexHolder tests compile
 * small patterns to pin down whitespace, dot, case and empty-match rules, and check that a holder
 * can be used from two threads and released mid-match. Hostile blocks check that large or garbled
 * input ends and keeps the rows found. ParseCommand tests run the built binary and compare stdout,
 * stderr and exit code.
 */
#include "search/result_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "controls/memory_control_surface.h"
#include "search/member_entry_pattern.h"
#include "search/page_cut.h"
#include "search/regex_holder.h"
#include "support/run_program.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::kNullDevice;
using testing_support::ReadWholeFile;
using testing_support::RunProgram;

// The fields of one entry (UTF-8) and the HTML the service writes for it (GBK).
struct Entry {
    // Defaults that every entry shares. A test changes one field to build a case. ageAndRegion is
    // split at its full-width comma: the part before it goes to the age column and the rest to the
    // region column.
    std::string id = "20877410";
    std::string nickname = "Lily_七月";
    std::string ageAndRegion = "24岁，北京 朝阳";
    std::string integrity = "3";
    std::string photo = "http://127.0.0.1:18080/photo/2087/20877410_2.jpg";
};

// The whole entry is converted to GBK at once. Its ASCII parts keep the same bytes, so Replaced
// can edit them directly, while non-ASCII text to be replaced must first go through Gbk. The
// integrity value appears twice, in the em's class and as the span's text. The Capitalised case
// shows the span's text is what gets parsed.
std::string EntryHtml(const Entry& e) {
    return Gbk("<li class=\"member\">\r\n<img src=\"" + e.photo + "\" alt=\"" + e.nickname +
               "\" class=\"photo\" />\r\n<p>\r\n<span id=\"lastlogindesc_" + e.id + "\">" +
               e.ageAndRegion +
               "</span></p>\r\n<p><span class='integrity clearfix'><span class='fLefts'>诚信值："
               "</span><em class='integrity_" +
               e.integrity + "'><span>" + e.integrity + "</span></em></span></p>\r\n</li>\r\n");
}

// The standard entry that most cases and hostile blocks repeat.
std::string EntryHtml() {
    return EntryHtml(Entry{});
}

// Columns 0 to 8 of a row, as UTF-8.
std::vector<std::string> Row(MemoryControlSurface& controls, int row) {
    // Reads all kResultColumnCount cells and converts each from GBK, so expectations can be
    // written in UTF-8.
    std::vector<std::string> cells;
    for (int column = 0; column < kResultColumnCount; ++column) {
        cells.push_back(GbkToUtf8(controls.CellText(row, column)));
    }
    return cells;
}

// Starts each test with a compiled default pattern and a gender combo of three items with index 2
// selected. This makes a parse write the count label ending in "美女" unless a test selects another
// index.
class ResultParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(regex_.Create());
        for (const char* item : {"请选择", "男", "女"}) {
            // The label's wording depends on the selected index (see CountLabelFollowsTheGender),
            // so the items must exist before ComboSelect.
            controls_.ComboAddItem(Control::组合框_性别, Gbk(item));
        }
        controls_.ComboSelect(Control::组合框_性别, 2);
    }

    void Parse(const std::string& block) { ParseResultBlock(controls_, regex_, block); }

    RegexHolder regex_;
    MemoryControlSurface controls_;
};

// Converting the pattern to GBK and back must give the same text. Counting bytes whose top two
// bits are not 10 counts UTF-8 characters, here 274. Against 279 GBK bytes, that means five
// characters take two bytes in GBK.
TEST(MemberEntryPattern, IsTheServicesPattern) {
    const std::string gbk = Gbk(kMemberEntryPattern);
    EXPECT_EQ(gbk.size(), 279u);
    EXPECT_EQ(GbkToUtf8(gbk), kMemberEntryPattern);
    const auto characters = std::count_if(kMemberEntryPattern.begin(), kMemberEntryPattern.end(),
                                          [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(characters, 274);
}

// Columns of a row: 0 the row's index, 1 id, 2 nickname, 3 age, 4 region, 5 integrity, 6 photo, 7
// download state (from 选择框2) and 8 left empty.
TEST_F(ResultParserTest, WritesOneRowPerEntry) {
    controls_.SetChecked(Control::选择框2, true);
    Parse(EntryHtml());
    ASSERT_EQ(controls_.RowCount(), 1);
    EXPECT_EQ(Row(controls_, 0),
              (std::vector<std::string>{"0", "20877410", "Lily_七月", "24岁", "北京 朝阳", "3",
                                        "http://127.0.0.1:18080/photo/2087/20877410_2.jpg",
                                        "等待下载", ""}));
    EXPECT_EQ(GbkToUtf8(controls_.Caption(Control::标签11)), "已搜索到：1个美女");
}

// An empty rows list means the block must produce no row at all.
struct EdgeCase {
    std::string name;
    std::string block;                           // GBK
    std::vector<std::vector<std::string>> rows;  // columns 1 to 6, UTF-8
};

// Upper-case tags and attributes, bare LF line ends and an em class that is not integrity_N. It
// still parses, so matching ignores case and takes the integrity from the inner span.
std::string Capitalised() {
    return Gbk(
        "<IMG SRC=\"http://h/P.JPG\" ALT=\"Bob\" CLASS=\"PHOTO\" />\n<P>\n"
        "<SPAN ID=\"LASTLOGINDESC_42\">30岁，上海</SPAN></P>\n"
        "<P><SPAN CLASS='INTEGRITY CLEARFIX'><SPAN CLASS='FLEFTS'>诚信值：</SPAN>"
        "<EM CLASS='I2'><SPAN>2</SPAN></EM></SPAN></P>");
}

// Replaces only the first occurrence. If from is absent, find gives npos and std::string::replace
// throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Pins down the entry's layout rules. Exactly one ASCII blank goes between img and src, and a
// blank must come before "/>". A line feed inside a field breaks the match. Any ASCII whitespace
// may run between the parts. Only the full-width comma splits age from region.
TEST_F(ResultParserTest, EdgeCasesOfTheEntry) {
    // Splitting happens at the first full-width comma, so the region keeps the second one.
    Entry twoCommas;
    twoCommas.ageAndRegion = "24岁，北京，朝阳";
    // An age/region of a lone comma and empty nickname and integrity still match, giving empty
    // cells.
    Entry emptyGroups;
    emptyGroups.nickname = "";
    emptyGroups.ageAndRegion = "，";
    emptyGroups.integrity = "";
    const std::vector<std::string> standard = {
        "20877410",  "Lily_七月", "24岁",
        "北京 朝阳", "3",         "http://127.0.0.1:18080/photo/2087/20877410_2.jpg"};
    // Expected cells cover columns 1 to 6 only, since column 0 and columns 7 to 8 do not come from
    // the block.
    const EdgeCase cases[] = {
        {"plain", EntryHtml(), {standard}},
        {"capitals", Capitalised(), {{"42", "Bob", "30岁", "上海", "2", "http://h/P.JPG"}}},
        {"two full-width commas",
         EntryHtml(twoCommas),
         {{"20877410", "Lily_七月", "24岁", "北京，朝阳", "3",
           "http://127.0.0.1:18080/photo/2087/20877410_2.jpg"}}},
        {"empty groups",
         EntryHtml(emptyGroups),
         {{"20877410", "", "", "", "", "http://127.0.0.1:18080/photo/2087/20877410_2.jpg"}}},
        {"two blanks between img and src", Replaced(EntryHtml(), "img src", "img  src"), {}},
        {"full-width space is no blank", Replaced(EntryHtml(), "img src", Gbk("img　src")), {}},
        {"no blank before />", Replaced(EntryHtml(), "\" />", "\"/>"), {}},
        {"line feed inside a group", Replaced(EntryHtml(), "Lily", "Li\nly"), {}},
        {"line feeds and tabs between the parts",
         Replaced(Replaced(EntryHtml(), "\r\n<p>\r\n", "\n\t\v\f <p>\t\t"), "\r\n<p><span",
                  "\r\n\r\n<p><span"),
         {standard}},
        {"ascii comma is no separator", Replaced(EntryHtml(), Gbk("，"), ","), {}},
        {"half an entry", EntryHtml().substr(0, 200), {}},
        {"empty block", "", {}},
        {"two entries", EntryHtml() + "<li>ad</li>" + EntryHtml(), {standard, standard}},
    };
    for (const EdgeCase& c : cases) {
        controls_.DeleteAllRows();
        Parse(c.block);
        ASSERT_EQ(controls_.RowCount(), static_cast<int>(c.rows.size())) << c.name;
        for (size_t row = 0; row < c.rows.size(); ++row) {
            std::vector<std::string> cells = Row(controls_, static_cast<int>(row));
            // begin()+1 to begin()+7 selects columns 1 to 6.
            EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.begin() + 7), c.rows[row])
                << c.name;
        }
    }
}

// New rows are numbered by their index in the whole list. After 10 old rows, three entries become
// rows 10 to 12 with first cells "10" to "12". The old rows are not touched, so row 9's column 1
// stays empty.
TEST_F(ResultParserTest, NumbersRowsOnFromTheListsEnd) {
    for (int i = 0; i < 10; ++i) {
        controls_.InsertRow(-1, "old");
    }
    Parse(EntryHtml() + EntryHtml() + EntryHtml());
    ASSERT_EQ(controls_.RowCount(), 13);
    for (int row = 10; row < 13; ++row) {
        EXPECT_EQ(controls_.CellText(row, 0), std::to_string(row));
        EXPECT_EQ(controls_.CellText(row, 1), "20877410");
    }
    EXPECT_EQ(controls_.CellText(9, 0), "old");
    EXPECT_EQ(controls_.CellText(9, 1), "");
}

struct LabelCase {
    int genderIndex;
    std::string label;  // "" = untouched
};

// With 24 old rows plus one parsed entry the label reads 25, so it counts the whole list, not the
// block. Index 0 (the "请选择" item) and -1 (nothing selected) leave the caption as it was.
TEST_F(ResultParserTest, CountLabelFollowsTheGender) {
    const LabelCase cases[] = {
        {2, "已搜索到：25个美女"},
        {1, "已搜索到：25个帅哥"},
        {0, "before"},
        {-1, "before"},
    };
    for (const LabelCase& c : cases) {
        controls_.DeleteAllRows();
        controls_.SetCaption(Control::标签11, Gbk("before"));
        controls_.ComboSelect(Control::组合框_性别, c.genderIndex);
        for (int i = 0; i < 24; ++i) {
            controls_.InsertRow(-1, "old");
        }
        Parse(EntryHtml());
        EXPECT_EQ(GbkToUtf8(controls_.Caption(Control::标签11)), c.label) << c.genderIndex;
    }
}

// Column 7 depends only on 选择框2, and column 8 stays empty either way.
TEST_F(ResultParserTest, DownloadStateFollowsTheCheckBox) {
    for (const bool ticked : {true, false}) {
        controls_.DeleteAllRows();
        controls_.SetChecked(Control::选择框2, ticked);
        Parse(EntryHtml() + EntryHtml());
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(GbkToUtf8(controls_.CellText(row, 7)), ticked ? "等待下载" : "禁止下载");
            EXPECT_EQ(controls_.CellText(row, 8), "");
        }
    }
}

// The label is written only alongside a row, so a block without entries changes neither the list
// nor the caption.
TEST_F(ResultParserTest, EmptyBlockLeavesListAndLabelAlone) {
    controls_.InsertRow(-1, "old");
    controls_.SetCaption(Control::标签11, "kept");
    Parse("");
    Parse(Gbk("<ul class=\"member_list\"></ul>"));
    EXPECT_EQ(controls_.RowCount(), 1);
    EXPECT_EQ(controls_.Caption(Control::标签11), "kept");
}

// A holder that was never created, or was released, makes ParseResultBlock add no rows instead of
// failing.
TEST_F(ResultParserTest, EmptyHolderFindsNothing) {
    RegexHolder empty;
    EXPECT_TRUE(empty.Empty());
    ParseResultBlock(controls_, empty, EntryHtml());
    EXPECT_EQ(controls_.RowCount(), 0);

    regex_.Release();
    EXPECT_TRUE(regex_.Empty());
    Parse(EntryHtml());
    EXPECT_EQ(controls_.RowCount(), 0);
}

// Records the order of the writes to the list and the label.
class RecordingSurface : public MemoryControlSurface {
public:
    // Each override logs first and then delegates, so the list keeps working for a parser that
    // reads RowCount.
    void InsertRow(int index, const std::string& first) override {
        log.push_back("insert " + std::to_string(index) + " " + first);
        MemoryControlSurface::InsertRow(index, first);
    }
    void SetCellText(int row, int column, const std::string& text) override {
        log.push_back("cell " + std::to_string(row) + "," + std::to_string(column));
        MemoryControlSurface::SetCellText(row, column, text);
    }
    void SetCaption(Control control, const std::string& text) override {
        log.push_back("label " + std::string(ControlName(control)) + " " + GbkToUtf8(text));
        MemoryControlSurface::SetCaption(control, text);
    }
    std::vector<std::string> log;
};

// Gender index 1 gives the "帅哥" wording. Each row is inserted with its index as first text, filled
// in columns 1 to 7, then followed by the label carrying the running count. Column 8 is never
// written.
TEST(ResultParser, WritesEachRowWholeBeforeTheNext) {
    RegexHolder regex;
    ASSERT_TRUE(regex.Create());
    RecordingSurface controls;
    for (const char* item : {"请选择", "男", "女"}) {
        controls.ComboAddItem(Control::组合框_性别, Gbk(item));
    }
    controls.ComboSelect(Control::组合框_性别, 1);
    ParseResultBlock(controls, regex, EntryHtml() + EntryHtml());
    std::vector<std::string> expected;
    for (const int row : {0, 1}) {
        const std::string r = std::to_string(row);
        expected.push_back("insert " + r + " " + r);
        for (int column = 1; column <= 7; ++column) {
            expected.push_back("cell " + r + "," + std::to_string(column));
        }
        expected.push_back("label 标签11 已搜索到：" + std::to_string(row + 1) + "个帅哥");
    }
    EXPECT_EQ(controls.log, expected);
}

// Records how many rows each piece of writes handed over adds.
class PieceRecordingSurface : public MemoryControlSurface {
public:
    // Measures the rows one WriteBatch adds by comparing RowCount before and after applying it.
    void Post(WriteBatch writes) override {
        const int before = RowCount();
        MemoryControlSurface::Post(std::move(writes));
        rowsPerPiece.push_back(RowCount() - before);
    }
    std::vector<int> rowsPerPiece;
};

// The window gets a block's rows in one piece, however many there are, each row whole with its
// label, in the order of the block.
TEST(ResultParser, ABlocksRowsReachTheWindowInOnePiece) {
    // Even 250 entries arrive in a single Post, and an empty block posts nothing, so rowsPerPiece
    // stays empty.
    RegexHolder regex;
    ASSERT_TRUE(regex.Create());
    struct Case {
        int entries;
        std::vector<int> rowsPerPiece;
    };
    for (const Case& c : {Case{1, {1}}, Case{20, {20}}, Case{250, {250}}, Case{0, {}}}) {
        PieceRecordingSurface controls;
        for (const char* item : {"请选择", "男", "女"}) {
            controls.ComboAddItem(Control::组合框_性别, Gbk(item));
        }
        controls.ComboSelect(Control::组合框_性别, 2);
        // The leading "<ul>" shows text before the first entry is skipped.
        std::string block = "<ul>";
        for (int i = 0; i < c.entries; ++i) {
            Entry entry;
            entry.id = std::to_string(20000 + i);
            block += EntryHtml(entry);
        }
        ParseResultBlock(controls, regex, block);
        EXPECT_EQ(controls.rowsPerPiece, c.rowsPerPiece) << c.entries << " entries";
        ASSERT_EQ(controls.RowCount(), c.entries);
        for (int row = 0; row < c.entries; ++row) {
            ASSERT_EQ(controls.CellText(row, 0), std::to_string(row));
            ASSERT_EQ(controls.CellText(row, 1), std::to_string(20000 + row));
        }
        // The caption is checked only when a row was written, since no row means no label write.
        if (c.entries > 0) {
            EXPECT_EQ(GbkToUtf8(controls.Caption(Control::标签11)),
                      "已搜索到：" + std::to_string(c.entries) + "个美女");
        }
    }
}

// Each cell equals the page's own bytes, whatever the conversion to UTF-8 made of them. The CR in
// the nickname does not break the match, because dot matches CR (see MatchingSemantics).
TEST_F(ResultParserTest, FieldsKeepEveryByteOfThePage) {
    // Bytes that are not GBK, a NUL, a CR and a lone lead byte inside the fields.
    const std::string nickname = std::string("a\xFF", 2) + std::string(1, '\0') + "\r\x80z";
    const std::string region = "\xAA\xA1\xFE";
    // Dropping "Lily_" makes the nickname exactly the planted bytes once "七月" is replaced.
    std::string block = Replaced(EntryHtml(), "Lily_", "");
    block = Replaced(block, Gbk("七月"), nickname);
    block = Replaced(block, Gbk("北京 朝阳"), region);
    Parse(block);
    ASSERT_EQ(controls_.RowCount(), 1);
    EXPECT_EQ(controls_.CellText(0, 2), nickname);
    EXPECT_EQ(controls_.CellText(0, 4), region);
}

// The fixture's TSV holds columns 1 to 6 of each row, joined by tabs.
TEST_F(ResultParserTest, ParsesTheFixturePage) {
    const std::string page = ReadWholeFile(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html");
    std::istringstream expected(ReadWholeFile(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.tsv"));
    ParseResultBlock(controls_, regex_, CutMemberBlock(page));
    ASSERT_EQ(controls_.RowCount(), 20);
    std::string line;
    for (int row = 0; std::getline(expected, line); ++row) {
        std::vector<std::string> cells = Row(controls_, row);
        std::string joined;
        for (int column = 1; column <= 6; ++column) {
            joined += (column > 1 ? "\t" : "") + cells[column];
        }
        EXPECT_EQ(joined, line) << row;
        EXPECT_EQ(cells[0], std::to_string(row));
    }
    EXPECT_EQ(GbkToUtf8(controls_.Caption(Control::标签11)), "已搜索到：20个美女");

    // The recommended member beside the block is an entry too: only the cut keeps it out.
    controls_.DeleteAllRows();
    // Parsing the uncut page finds 21 entries, one more than the cut block.
    ParseResultBlock(controls_, regex_, page);
    EXPECT_EQ(controls_.RowCount(), 21);
}

// Matching semantics, checked on small patterns compiled with the same options.
struct SemanticsCase {
    std::string pattern;
    std::string subject;  // UTF-8
    bool matches;
};

// \s covers only ASCII space, tab, LF, VT, FF and CR. Dot matches everything but LF, including
// NUL, CR and U+0085/U+2028/U+2029, and it takes one whole character. Backslashed angle brackets
// are literal, and literals match in any case.
TEST(RegexHolder, MatchingSemantics) {
    const SemanticsCase cases[] = {
        {R"(a\sb)", "a b", true},
        {R"(a\sb)", "a\tb", true},
        {R"(a\sb)", "a\nb", true},
        {R"(a\sb)", "a\vb", true},
        {R"(a\sb)", "a\fb", true},
        {R"(a\sb)", "a\rb", true},
        {R"(a\sb)", "a\u3000b", false},  // full-width space
        {R"(a\sb)", "a\u00A0b", false},
        {R"(a\sb)", "a\u0085b", false},
        {R"(a\sb)", "a\u2028b", false},
        {R"(a\s+b)", "a \r\n\tb", true},
        {R"(a.b)", "a\rb", true},
        {R"(a.b)", "a\u0085b", true},
        {R"(a.b)", "a\u2028b", true},
        {R"(a.b)", "a\u2029b", true},
        {R"(a.b)", std::string("a\0b", 3), true},
        {R"(a.b)", "a\nb", false},
        {R"(a.b)", "a\u4E2Db", true},  // one character, three bytes
        {R"(a.b)", "a\u4E2D\u6587b", false},
        {R"(\<p\>)", "<P>", true},  // literal brackets, any case
        {R"(\<p\>)", "p", false},   // not word boundaries
        {R"(\/)", "/", true},
        {"CLASS='x'", "class='X'", true},
        {"诚信值：", "诚信值：", true},
    };
    for (const SemanticsCase& c : cases) {
        RegexHolder regex;
        ASSERT_TRUE(regex.Create(c.pattern)) << c.pattern;
        int matches = 0;
        // Complete means the scan reached the subject's end without error or limit.
        EXPECT_EQ(regex.ForEachMatch(c.subject, [&](RegexHolder::Groups) { ++matches; }),
                  RegexHolder::MatchEnd::Complete);
        EXPECT_EQ(matches > 0, c.matches)
            << c.pattern << " on " << ::testing::PrintToString(c.subject);
    }
}

// .*? stops at the first closing quote, and each search resumes after the previous match. The
// subject gives ("a",""), ("bc","x") and ("",""), and no match spans two quoted parts.
TEST(RegexHolder, GroupsAreLazyAndMatchesDoNotOverlap) {
    RegexHolder regex;
    ASSERT_TRUE(regex.Create(R"re("(.*?)"(x?))re"));
    std::vector<std::vector<std::string>> found;
    EXPECT_EQ(regex.ForEachMatch(R"("a" "bc"x "")",
                                 [&](RegexHolder::Groups groups) {
                                     found.emplace_back(groups.begin(), groups.end());
                                 }),
              RegexHolder::MatchEnd::Complete);
    EXPECT_EQ(found, (std::vector<std::vector<std::string>>{{"a", ""}, {"bc", "x"}, {"", ""}}));

    // An empty match moves on by one character, never into the middle of one.
    ASSERT_TRUE(regex.Create("x*"));
    int matches = 0;
    EXPECT_EQ(regex.ForEachMatch("中x", [&](RegexHolder::Groups) { ++matches; }),
              RegexHolder::MatchEnd::Complete);
    EXPECT_EQ(matches, 3);
}

// Caseless matching folds some non-ASCII letters onto ASCII ones (U+017F onto s, U+212A onto
// k); no GBK text holds them, so only ASCII letters fold in a converted page.
TEST(RegexHolder, NoGbkCharacterFoldsOntoAnAsciiLetter) {
    std::string all;
    // Every lead byte 0x81–0xFE paired with every trail byte 0x40–0xFE covers all two-byte
    // sequences the conversion can receive.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            all += static_cast<char>(lead);
            all += static_cast<char>(trail);
        }
    }
    const std::string text = GbkToUtf8(all);
    EXPECT_EQ(text.find("\u017F"), std::string::npos);
    EXPECT_EQ(text.find("\u212A"), std::string::npos);
}

// Release on an empty holder is allowed. A failed Create empties a holder that was filled before.
TEST(RegexHolder, CreateAndRelease) {
    RegexHolder regex;
    EXPECT_TRUE(regex.Empty());
    EXPECT_TRUE(regex.Create());
    EXPECT_FALSE(regex.Empty());
    regex.Release();
    EXPECT_TRUE(regex.Empty());
    regex.Release();
    EXPECT_TRUE(regex.Empty());

    // A failed creation leaves the holder empty; a later one fills it again.
    EXPECT_TRUE(regex.Create());
    EXPECT_FALSE(regex.Create("(unclosed"));
    EXPECT_TRUE(regex.Empty());
    EXPECT_TRUE(regex.Create());
    EXPECT_FALSE(regex.Empty());
}

TEST(RegexHolder, InvalidUtf8SubjectFindsNothing) {
    RegexHolder regex;
    ASSERT_TRUE(regex.Create("a"));
    int matches = 0;
    // The literal is split so "\xFF" ends there; written as "\xFFa" the a would be read as a
    // further hex digit. Failed comes with no callback, even for the leading valid "a".
    EXPECT_EQ(regex.ForEachMatch("a\xFF"
                                 "a",
                                 [&](RegexHolder::Groups) { ++matches; }),
              RegexHolder::MatchEnd::Failed);
    EXPECT_EQ(matches, 0);
}

// Both threads share one holder, and each uses its own surface. Five rounds each that all give 200
// rows ending with "199" make 10.
TEST(RegexHolder, TwoThreadsMatchAtOnce) {
    RegexHolder regex;
    ASSERT_TRUE(regex.Create());
    std::string block;
    for (int i = 0; i < 200; ++i) {
        block += EntryHtml();
    }
    std::atomic<int> done{0};
    auto parse = [&] {
        for (int round = 0; round < 5; ++round) {
            MemoryControlSurface controls;
            ParseResultBlock(controls, regex, block);
            if (controls.RowCount() == 200 && controls.CellText(199, 0) == "199") {
                ++done;
            }
        }
    };
    std::thread a(parse);
    std::thread b(parse);
    a.join();
    b.join();
    EXPECT_EQ(done.load(), 10);
}

TEST(RegexHolder, ReleaseDuringAMatchIsSafe) {
    RegexHolder regex;
    ASSERT_TRUE(regex.Create());
    std::string block;
    for (int i = 0; i < 2000; ++i) {
        block += EntryHtml();
    }
    MemoryControlSurface controls;
    std::atomic<bool> started{false};
    // The flag lets Release run only after the worker thread has started, though possibly before
    // its first match.
    std::thread worker([&] {
        started = true;
        ParseResultBlock(controls, regex, block);
    });
    while (!started) {
        std::this_thread::yield();
    }
    // Release runs while the worker may still be matching.
    regex.Release();
    worker.join();
    // The match that had begun finishes with the pattern it started with; later ones find none.
    EXPECT_TRUE(controls.RowCount() == 0 || controls.RowCount() == 2000);
    // The holder is now empty, so this parse adds nothing and the count stays 0 or 2000.
    ParseResultBlock(controls, regex, block);
    EXPECT_TRUE(controls.RowCount() == 0 || controls.RowCount() == 2000);
}

// Hostile blocks: whatever the network sends, parsing ends, keeps what it found and never
// crashes. The test's deadline catches a hang.
class HostileBlockTest : public ResultParserTest {};

TEST_F(HostileBlockTest, SeveralMegabytesOfEntries) {
    std::string block;
    while (block.size() < 6'000'000) {
        block += EntryHtml();
    }
    // The block is whole copies of one entry, so its size divided by the entry's size is the
    // number of entries.
    const int entries = static_cast<int>(block.size() / EntryHtml().size());
    Parse(block);
    EXPECT_EQ(controls_.RowCount(), entries);
    EXPECT_EQ(controls_.CellText(entries - 1, 0), std::to_string(entries - 1));
}

TEST_F(HostileBlockTest, RandomBytesWithEntriesAmongThem) {
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(20240601);
    std::string block;
    int planted = 0;
    while (block.size() < 4'000'000) {
        std::string noise(4096, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random());
        }
        // A newline and a safe byte keep the noise from swallowing the entry's first line.
        block += noise + "\n ";
        block += EntryHtml();
        ++planted;
    }
    Parse(block);
    EXPECT_EQ(controls_.RowCount(), planted);
    EXPECT_EQ(controls_.CellText(planted - 1, 1), "20877410");
}

// Runs of a million NULs surround the entries. The second entry's nickname has a NUL inside, which
// survives into the cell.
TEST_F(HostileBlockTest, NulBytesEverywhere) {
    std::string block(1'000'000, '\0');
    block += EntryHtml();
    block += std::string(1'000'000, '\0');
    block += Replaced(EntryHtml(), "Lily", std::string("Li\0ly", 5));
    Parse(block);
    ASSERT_EQ(controls_.RowCount(), 2);
    // "Li\0ly_七月" is 12 bytes: 6 ASCII ones including the NUL, and 6 for the two UTF-8 characters.
    EXPECT_EQ(controls_.CellText(1, 2), Gbk(std::string("Li\0ly_七月", 12)));
}

TEST_F(HostileBlockTest, ThousandsOfNearMatches) {
    // Each copy breaks one byte of the fixed text of the integrity paragraph, a different one
    // from copy to copy, so every attempt runs almost to the end of an entry and fails.
    const std::string entry = EntryHtml();
    const size_t head = entry.find("<p><span class='integrity");
    // The break positions cover every byte of the paragraph's opening text and all 23 bytes of
    // "</span></em></span></p>".
    const size_t headLength =
        std::string("<p><span class='integrity clearfix'><span class='fLefts'>").size();
    const size_t tail = entry.find("</span></em></span></p>");
    std::vector<size_t> breaks;
    for (size_t i = 0; i < headLength; ++i) {
        breaks.push_back(head + i);
    }
    for (size_t i = 0; i < 23; ++i) {
        breaks.push_back(tail + i);
    }
    std::string block;
    for (int i = 0; i < 20000; ++i) {
        std::string broken = entry;
        // Copy i breaks position i modulo the number of positions, so the broken byte moves from
        // copy to copy.
        broken[breaks[i % breaks.size()]] = '#';
        block += broken;
    }
    // Only this last intact entry matches, so it is the single row and is numbered "0".
    block += entry;
    Parse(block);
    ASSERT_EQ(controls_.RowCount(), 1);
    EXPECT_EQ(controls_.CellText(0, 0), "0");
}

TEST_F(HostileBlockTest, DeeplyRepeatedParagraphs) {
    std::string manyP;
    for (int i = 0; i < 300000; ++i) {
        manyP += "<p>";
    }
    const std::string head = Gbk("<img src=\"a\" alt=\"b\" class=\"c\" />\n");
    // Heads followed only by paragraphs find nothing. An entry inside or after 300000 "<p>" is
    // still found once.
    const std::string blocks[] = {
        head + manyP,
        head + Replaced(manyP, "<p><p>", "<p>\n<p>"),
        manyP + "\n" + EntryHtml() + manyP,
        head + "<p>\n" + manyP + EntryHtml(),
    };
    const int rows[] = {0, 0, 1, 1};
    for (size_t i = 0; i < std::size(blocks); ++i) {
        controls_.DeleteAllRows();
        Parse(blocks[i]);
        EXPECT_EQ(controls_.RowCount(), rows[i]) << i;
    }
}

TEST_F(HostileBlockTest, MatchLimitKeepsTheRowsBeforeIt) {
    // One photo URL of two million characters: an attempt that would have to extend its group
    // past the match limit.
    std::string runaway;
    // 200000 repetitions of a 9-character piece make one photo field far too long for the match
    // limit.
    for (int i = 0; i < 200000; ++i) {
        runaway += "img src=\"";
    }
    runaway +=
        Gbk("\" alt=\"x\" class=\"c\" />\n<p>\n<span id=\"lastlogindesc_1\">1，2</span></p>\n"
            "<p><span class='integrity clearfix'><span class='fLefts'>诚信值：</span>"
            "<em class='c'><span>1</span></em></span></p>\n");
    const std::string block = EntryHtml() + EntryHtml() + runaway + EntryHtml();

    int matches = 0;
    // Matching reports LimitReached after the two entries before the runaway. The entry after it
    // is never reached.
    EXPECT_EQ(regex_.ForEachMatch(GbkToUtf8(block), [&](RegexHolder::Groups) { ++matches; }),
              RegexHolder::MatchEnd::LimitReached);
    EXPECT_EQ(matches, 2);

    // Parse keeps the rows found before the limit, numbered 0 and 1.
    Parse(block);
    EXPECT_EQ(controls_.RowCount(), 2);
    EXPECT_EQ(controls_.CellText(1, 0), "1");
}

// The parser's text comes from GbkToUtf8, so matching leaves out its own UTF-8 check: over blocks
// of every kind (plain entries, random bytes kept as private-use characters, a runaway attempt)
// it finds exactly what the checked matching finds, and ends the same way.
TEST_F(HostileBlockTest, MatchingTheConvertedTextUncheckedFindsTheSame) {
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string runaway;
    for (int i = 0; i < 200000; ++i) {
        runaway += "img src=\"";
    }
    const std::string blocks[] = {EntryHtml() + EntryHtml(), noise + EntryHtml() + noise,
                                  EntryHtml() + runaway + EntryHtml(), noise};
    for (const std::string& block : blocks) {
        const std::string text = GbkToUtf8(block);
        std::vector<std::vector<std::string>> found[2];
        RegexHolder::MatchEnd ends[2];
        // Pass 0 matches with Subject::ValidUtf8 and pass 1 with Subject::Unchecked. Both their
        // ends and their groups must agree.
        for (int checked = 0; checked < 2; ++checked) {
            ends[checked] = regex_.ForEachMatch(
                text,
                [&](RegexHolder::Groups groups) {
                    found[checked].emplace_back(groups.begin(), groups.end());
                },
                checked ? RegexHolder::Subject::Unchecked : RegexHolder::Subject::ValidUtf8);
        }
        EXPECT_EQ(ends[0], ends[1]) << block.size();
        EXPECT_EQ(found[0], found[1]) << block.size();
    }
}

// miyoutong-cli parse
const std::string kPagePath = MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html";

// The tool takes a page as a path, from stdin with no argument or "-", or as an already cut block
// with --block before or after the path, or from stdin. Each form must print the fixture's TSV
// exactly, with nothing on stderr.
TEST(ParseCommand, PrintsTheMembersOfAPage) {
    const std::string page = ReadWholeFile(kPagePath);
    const std::string expected = ReadWholeFile(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.tsv");
    testing_support::TempDirectory dir;
    const std::string blockPath = (dir.path() / "block").string();
    testing_support::WriteWholeFile(blockPath, CutMemberBlock(page));

    struct Run {
        std::vector<std::string> args;
        std::string input;
    };
    const Run runs[] = {
        {{"parse", kPagePath}, ""},
        {{"parse"}, page},
        {{"parse", "-"}, page},
        {{"parse", "--block", blockPath}, ""},
        {{"parse", blockPath, "--block"}, ""},
        {{"parse", "--block"}, CutMemberBlock(page)},
    };
    for (const Run& run : runs) {
        const auto result = RunProgram(MIYOUTONG_CLI, run.args, run.input);
        EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(run.args);
        EXPECT_EQ(result.out, expected) << ::testing::PrintToString(run.args);
        EXPECT_EQ(result.err, "");
    }
    // The page as a block: the recommended member outside the markers comes too.
    const auto whole = RunProgram(MIYOUTONG_CLI, {"parse", "--block", kPagePath});
    EXPECT_EQ(whole.exitCode, 0);
    // Given the whole page as a block, the tool prints 21 lines, the extra one being the
    // recommended member.
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 21);
}

// Backslash, tab and CR inside a field print as \\, \t and \r, so each member stays one line of
// six tab-separated fields.
TEST(ParseCommand, EscapesSeparatorsInsideFields) {
    std::string block = Replaced(EntryHtml(), "Lily_", "a\\b\tc\rd");
    const auto result = RunProgram(MIYOUTONG_CLI, {"parse", "--block"}, block);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              "20877410\ta\\\\b\\tc\\rd七月\t24岁\t北京 朝阳\t3\t"
              "http://127.0.0.1:18080/photo/2087/20877410_2.jpg\n");
}

// A no-result page exits 3 with no output. Read as a block the same bytes give one member and exit
// 0.
TEST(ParseCommand, NoResultPagePrintsNothingAndExitsThree) {
    const auto result =
        RunProgram(MIYOUTONG_CLI, {"parse", MIYOUTONG_FIXTURES_DIR "/search/no_result_page.html"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "");
    // As a block the same bytes are parsed: the no-result test belongs to the page walk.
    const auto asBlock = RunProgram(
        MIYOUTONG_CLI, {"parse", "--block", MIYOUTONG_FIXTURES_DIR "/search/no_result_page.html"});
    EXPECT_EQ(asBlock.exitCode, 0);
    EXPECT_EQ(std::count(asBlock.out.begin(), asBlock.out.end(), '\n'), 1);
}

// What is neither a result page nor the no-result page is a failure, said on one line.
TEST(ParseCommand, InputWithoutMembersIsAFailure) {
    // Each failure exits 1, prints nothing on stdout and names the input in its message.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string said;
    } cases[] = {
        {{"parse"}, "<html>nothing here</html>", "standard input is no result page"},
        {{"parse", "-"}, "hello", "standard input is no result page"},
        {{"parse", kNullDevice}, "", "'" + std::string(kNullDevice) + "' is no result page"},
        {{"parse", "--block"}, "hello", "standard input holds no member entry"},
    };
    for (const auto& c : cases) {
        const auto result = RunProgram(MIYOUTONG_CLI, c.args, c.input);
        EXPECT_EQ(result.exitCode, 1) << c.input;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The only newline must be the last character, so the message is one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

// Malformed arguments exit 2 with a one-line message, while a path that cannot be read exits 1.
TEST(ParseCommand, BadArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"parse", "--blocks"}, {"parse", "-x"}, {"parse", "a", "b"}};
    for (const auto& args : cases) {
        const auto result = RunProgram(MIYOUTONG_CLI, args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, "");
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
    // Not "/nonexistent/...": on Windows an argument that starts with '/' is an option.
    const auto missing =
        RunProgram(MIYOUTONG_CLI, {"parse", MIYOUTONG_FIXTURES_DIR "/nonexistent/page.html"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
}

}  // namespace
}  // namespace miyoutong
