// The Jet 4 reader under the region database: the header and its password, Jet text, and the
// tables read from real files and from copies of them changed in one place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "regions/jet/jet_header.h"
#include "regions/jet/jet_reader.h"
#include "regions/jet/jet_text.h"
#include "support/jet_test_file.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

// Reads the whole file as raw bytes in binary mode; a path that cannot be opened yields an empty
// vector, because the iterator over a stream that failed to open is already at its end.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unlike a path helper, this returns the fixture's bytes, so each test can change a copy in memory
// before handing it to the reader.
std::vector<unsigned char> Fixture(const std::string& name) {
    return ReadAll(std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name);
}

TEST(JetHeader, ReadsDateAndPassword) {
    const std::optional<JetHeader> header = ReadJetHeader(ReadAll(MIYOUTONG_REGION_DATABASE));
    ASSERT_TRUE(header);
    // 2004-06-05 13:06:59
    EXPECT_EQ(std::floor(header->creationDate), 38143);
    // The whole part of creationDate counts days and the fraction is the time of day: 13:06:59 is
    // 47219 seconds, so the fraction must be 47219 / 86400 ≈ 0.5465, within one second.
    EXPECT_NEAR(header->creationDate - 38143, (13 * 3600 + 6 * 60 + 59) / 86400.0, 1 / 86400.0);
    EXPECT_EQ(header->password, u"qwvxkz5.zzq");

    // A file with no password still has a valid header; the password then reads as empty text
    // rather than making ReadJetHeader fail.
    const std::optional<JetHeader> none = ReadJetHeader(Fixture("no-password.db"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->password, u"");
    // Both a text file and a file cut after its header page give no header at all, not a header
    // with empty fields.
    EXPECT_FALSE(ReadJetHeader(Fixture("not-a-database.db")));
    EXPECT_FALSE(ReadJetHeader(Fixture("truncated.db")));
}

// JetPasswordMatches compares the stored UTF-16 password with bytes as the file encodes them,
// exactly: case and a trailing blank each make the comparison fail.
TEST(JetHeader, PasswordsCompareExactly) {
    JetHeader header;
    header.password = u"qwvxkz5.zzq";
    EXPECT_TRUE(JetPasswordMatches(header, "qwvxkz5.zzq"));
    EXPECT_FALSE(JetPasswordMatches(header, "QWVXKZ5.ZZQ"));
    EXPECT_FALSE(JetPasswordMatches(header, "qwvxkz5.zzq "));
    EXPECT_FALSE(JetPasswordMatches(header, ""));
    header.password = u"密码";
    // A non-ASCII password matches only after its text is converted to GBK bytes.
    EXPECT_TRUE(JetPasswordMatches(header, Gbk("密码")));
    EXPECT_FALSE(JetPasswordMatches(header, "密码")) << "UTF-8 bytes are not the GBK password";
    // Once the stored password is cleared, only the empty input matches, so an empty password does
    // not accept any input.
    header.password.clear();
    EXPECT_TRUE(JetPasswordMatches(header, ""));
    EXPECT_FALSE(JetPasswordMatches(header, "x"));
}

// Each case changes one byte of a file that passes and expects the header check to fail; offset
// 0x14 is the version byte, where 0 is taken as Jet 3 and 2 as a later ACE version.
TEST(JetHeader, RejectsHeadersThatAreNotJet4) {
    const std::vector<unsigned char> good = Fixture("edge-ids.db");
    ASSERT_TRUE(CheckJetHeader(good, "qwvxkz5.zzq"));
    struct Case {
        const char* what;
        std::size_t offset;
        unsigned char value;
    };
    const Case cases[] = {
        {"page type", 0x00, 0x01}, {"signature", 0x04, 'X'}, {"ACE signature", 0x0D, 'A'},
        {"Jet 3", 0x14, 0},        {"ACE version", 0x14, 2},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file = good;
        file[c.offset] = c.value;
        EXPECT_FALSE(CheckJetHeader(file, "qwvxkz5.zzq")) << c.what;
    }
    // A file must be a whole number of pages and more than its first two: 2 * 4096 = 8192 bytes is
    // refused, and so is a file one byte short of a page boundary.
    std::vector<unsigned char> twoPages(good.begin(), good.begin() + 2 * kJetPageSize);
    EXPECT_FALSE(CheckJetHeader(twoPages, "qwvxkz5.zzq"));
    std::vector<unsigned char> ragged(good.begin(), good.end() - 1);
    EXPECT_FALSE(CheckJetHeader(ragged, "qwvxkz5.zzq"));
}

// Narrows each int to a byte, so the test data can be written as a mix of character literals and
// hex values above 0x7F.
std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>(v));
    }
    return bytes;
}

// Plain text is UTF-16LE. Text that starts with 0xFF 0xFE is compressed: each byte is one
// character until a zero byte switches to two-byte units, and the next zero byte switches back. An
// odd trailing byte, or a unit cut off after a switch, is dropped. A lone surrogate becomes
// U+FFFD.
TEST(JetText, DecodesPlainAndCompressedText) {
    struct Case {
        std::vector<unsigned char> stored;
        const char* utf8;
    };
    const Case cases[] = {
        {Bytes({}), ""},
        {Bytes({'a', 0, 'b', 0}), "ab"},
        {Bytes({0x17, 0x53, 0xAC, 0x4E}), "北京"},
        {Bytes({0xFF, 0xFE, '1', '0', '1'}), "101"},
        {Bytes({0xFF, 0xFE}), ""},
        // Compressed, then two-byte characters after a zero byte, then back.
        {Bytes({0xFF, 0xFE, 'A', 0, 0x17, 0x53, 0xAC, 0x4E, 0, 'B'}), "A北京B"},
        {Bytes({'a', 0, 'b'}), "a"},                            // odd last byte dropped
        {Bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},  // surrogate pair
        {Bytes({0x3D, 0xD8, 'a', 0}),
         "\xEF\xBF\xBD"
         "a"},                               // lone surrogate
        {Bytes({0xFF, 0xFE, 0, 0x41}), ""},  // cut two-byte character
    };
    // The expected UTF-8 text doubles as the failure message, so a failing case names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeJetText(c.stored), c.utf8) << c.utf8;
    }
}

using testing_support::JetTestFile;

// The tables of `file`, which must outlive them.
std::optional<std::vector<JetTable>> ReadAllTables(const std::vector<unsigned char>& file,
                                                   std::string* failure = nullptr) {
    // Gives tables only when the file opens and no table is refused; failure is filled either way,
    // so a caller can still read the reason when every table was read.
    JetReader reader;
    std::optional<std::vector<JetTable>> tables;
    if (reader.Open(file)) {
        JetTables all = reader.ReadTables();
        if (all.refused.empty()) {
            tables = std::move(all.read);
        }
    }
    if (failure != nullptr) {
        *failure = reader.Failure();
    }
    return tables;
}

// The names in the order the table stores its columns, so the comparisons below also check that
// order.
std::vector<std::string> ColumnNames(const JetTable& table) {
    std::vector<std::string> names;
    for (const JetColumn& column : table.columns) {
        names.push_back(column.name);
    }
    return names;
}

// edge-ids.db has ids out of order, an empty code, a Null code and a code with a leading blank.
// The checks here pin down that rows come in stored order and that text is neither trimmed nor
// turned into Null.
TEST(JetReader, ReadsTheUserTablesWithTheirRowsInStoredOrder) {
    const std::vector<unsigned char> file = Fixture("edge-ids.db");
    const std::optional<std::vector<JetTable>> tables = ReadAllTables(file);
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->size(), 2u);
    const JetTable& city = (*tables)[0];
    const JetTable& province = (*tables)[1];
    EXPECT_EQ(city.name, "workcitycity");
    EXPECT_EQ(province.name, "workcityprovince");
    EXPECT_EQ(ColumnNames(city),
              (std::vector<std::string>{"id", "workcitycity", "workcitycityid"}));
    EXPECT_EQ(ColumnNames(province),
              (std::vector<std::string>{"id", "workcityprovince", "workcityprovinceid",
                                        "workcitycityid"}));
    for (const JetColumn& column : province.columns) {
        // In workcityprovince only id is a number; every other column, the codes among them, is
        // read as text.
        EXPECT_EQ(column.type, column.name == "id" ? JetColumnType::Integer : JetColumnType::Text)
            << column.name;
    }
    std::vector<std::int64_t> ids;
    for (const std::vector<JetValue>& row : city.rows) {
        ids.push_back(std::get<std::int64_t>(row.at(0)));
    }
    // The ids are not sorted, so the reader must return rows as the pages hold them, not by key.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 9, 2, 7, 1, 8, 3, 6, 4}));
    ASSERT_EQ(province.rows.size(), 14u);
    const std::vector<JetValue> first = {std::int64_t{9}, std::string("丁十二"),
                                         std::string("10112001"), std::string("12")};
    EXPECT_EQ(province.rows.front(), first);
    // Id 5's code is an empty text, id 14's is Null; 北七's code keeps its leading blank.
    for (const std::vector<JetValue>& row : province.rows) {
        const std::int64_t id = std::get<std::int64_t>(row[0]);
        if (id == 5) {
            EXPECT_EQ(row[2], JetValue(std::string()));
        } else if (id == 14) {
            EXPECT_EQ(row[2], JetValue(std::monostate{}));
        } else if (id == 7) {
            EXPECT_EQ(row[2], JetValue(std::string(" 42")));
        }
    }
}

// Table names match exactly and only user tables are listed; a name that differs in case, a system
// table and the empty name all fail with the same message.
TEST(JetReader, FindsATableByItsExactName) {
    const std::vector<unsigned char> file = ReadAll(MIYOUTONG_REGION_DATABASE);
    JetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Failure();
    EXPECT_EQ(reader.TableNames(), (std::vector<std::string>{"workcitycity", "workcityprovince"}));
    const std::optional<JetTable> province = reader.ReadTable("workcityprovince");
    ASSERT_TRUE(province) << reader.Failure();
    EXPECT_EQ(province->rows.size(), 484u);
    // A table read again, alone or with the others, reads the same.
    const JetTables all = reader.ReadTables();
    ASSERT_TRUE(all.refused.empty()) << reader.Failure();
    EXPECT_EQ(all.read.at(1).rows, province->rows);
    EXPECT_EQ(reader.ReadTable("workcityprovince")->rows, province->rows);
    ASSERT_EQ(all.read.at(0).rows.size(), 35u);
    // Index 34 is the last of workcitycity's 35 rows.
    EXPECT_EQ(all.read.at(0).rows[34].at(1), JetValue(std::string("海外")));
    // Only the tables named, and only those the file has.
    const JetTables named = reader.ReadTables({"workcityprovince", "nosuchtable"});
    ASSERT_EQ(named.read.size(), 1u);
    EXPECT_EQ(named.read[0].name, "workcityprovince");
    EXPECT_TRUE(named.refused.empty());

    for (const char* name : {"WorkCityProvince", "MSysObjects", ""}) {
        EXPECT_FALSE(reader.ReadTable(name)) << name;
        EXPECT_EQ(reader.Failure(), std::string("it has no table '") + name + "'");
    }

    // This fixture holds only workcitycity, so asking for workcityprovince fails even though the
    // file opens.
    const std::vector<unsigned char> oneTableFile = Fixture("no-city-table.db");
    JetReader oneTable;
    ASSERT_TRUE(oneTable.Open(oneTableFile));
    EXPECT_EQ(oneTable.TableNames(), std::vector<std::string>{"workcitycity"});
    EXPECT_FALSE(oneTable.ReadTable("workcityprovince"));

    // Tables with no rows still report all their columns: 3 in the first table and 4 in the
    // second.
    const std::vector<unsigned char> emptyFile = Fixture("empty-tables.db");
    const std::optional<std::vector<JetTable>> empty = ReadAllTables(emptyFile);
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->size(), 2u);
    EXPECT_EQ(empty->at(0).columns.size(), 3u);
    EXPECT_EQ(empty->at(1).columns.size(), 4u);
    EXPECT_TRUE(empty->at(0).rows.empty());
    EXPECT_TRUE(empty->at(1).rows.empty());
}

// Before any successful Open, ReadTables returns nothing and sets "no file open"; a failed Open
// leaves the reader in that state, so ReadTable fails after it too.
TEST(JetReader, FailsWithoutAFile) {
    JetReader reader;
    EXPECT_TRUE(reader.ReadTables().read.empty());
    EXPECT_EQ(reader.Failure(), "no file open");
    EXPECT_FALSE(reader.Open(Fixture("truncated.db")));
    EXPECT_FALSE(reader.Failure().empty());
    EXPECT_FALSE(reader.ReadTable("workcitycity"));
}

// The column type byte of workcitycity's id (a Long Integer) or name (a Text) changed: numbers
// read as the new type reads the stored bytes, Yes/No from the null mask, and every other type
// (Memo and OLE among them) is not decoded: its values are marked so, not Null, and the rest of
// the row and the table read as before.
TEST(JetReader, ReadsEachColumnTypeAsStoredAndMarksTheOthersUndecoded) {
    // Column 0 is workcitycity's id and column 1 its name; the type byte of that column is
    // overwritten, and first is what id 1's row should then read.
    struct Case {
        const char* what;
        unsigned column;
        unsigned char type;
        JetColumnType readAs;
        JetValue first;  // the value of id 1's column
    };
    // Read as a Single, the stored Long Integer 1 is the bit pattern 0x00000001; copying it into a
    // float gives the expected value, the smallest positive denormal.
    float single = 0;
    const std::uint32_t one = 1;
    std::memcpy(&single, &one, sizeof single);
    const Case cases[] = {
        {"Integer", 0, 0x03, JetColumnType::Integer, std::int64_t{1}},
        {"Byte", 0, 0x02, JetColumnType::Integer, std::int64_t{1}},
        {"Yes/No", 0, 0x01, JetColumnType::Integer, std::int64_t{1}},
        {"Single", 0, 0x06, JetColumnType::Real, double{single}},
        {"Date/Time", 0, 0x08, JetColumnType::Undecoded, JetUndecoded{}},
        {"Currency", 0, 0x05, JetColumnType::Undecoded, JetUndecoded{}},
        {"Replication ID (GUID)", 0, 0x0F, JetColumnType::Undecoded, JetUndecoded{}},
        {"Decimal", 0, 0x10, JetColumnType::Undecoded, JetUndecoded{}},
        {"Memo", 1, 0x0C, JetColumnType::Undecoded, JetUndecoded{}},
        {"OLE Object", 1, 0x0B, JetColumnType::Undecoded, JetUndecoded{}},
        {"Binary", 1, 0x09, JetColumnType::Undecoded, JetUndecoded{}},
    };
    for (const Case& c : cases) {
        JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
        const std::size_t definition = file.DefinitionPage(3);
        file.Put8(definition, file.ColumnEntry(definition, c.column), c.type);
        std::string failure;
        const std::optional<std::vector<JetTable>> tables = ReadAllTables(file.Bytes(), &failure);
        ASSERT_TRUE(tables) << c.what << ": " << failure;
        const JetTable& city = tables->at(0);
        EXPECT_EQ(city.columns.at(c.column).type, c.readAs) << c.what;
        ASSERT_FALSE(city.rows.empty()) << c.what;
        EXPECT_EQ(city.rows[0].at(c.column), c.first) << c.what;
        // Column 2 is never retyped, so it must read "1" in every case; a wrong width for the
        // retyped column would shift it.
        EXPECT_EQ(city.rows[0].at(2), JetValue(std::string("1"))) << c.what;
        // Retyping a column of workcitycity must leave workcityprovince's 484 rows untouched.
        EXPECT_EQ(tables->at(1).rows.size(), 484u) << c.what;
        if (c.readAs == JetColumnType::Undecoded) {
            // The reason is built from the case's what, so each case name must match the type name
            // the reader reports.
            EXPECT_EQ(JetUndecodedReason(city, city.columns.at(c.column)),
                      "column '" + city.columns.at(c.column).name +
                          "' of table 'workcitycity' is a " + c.what +
                          " column, whose values this program does not read");
        }
    }
}

// An undecoded column's value is Null where the row holds none: id 14's code in edge-ids.db.
TEST(JetReader, AnUndecodedColumnStillTellsNullFromAValue) {
    // Code column 2 of workcityprovince is retyped to Memo: values then read as undecoded, but id
    // 14's missing value must still read as Null.
    JetTestFile file(Fixture("edge-ids.db"));
    const std::size_t definition = file.DefinitionPage(4);
    file.Put8(definition, file.ColumnEntry(definition, 2), 0x0C);
    const std::optional<std::vector<JetTable>> tables = ReadAllTables(file.Bytes());
    ASSERT_TRUE(tables);
    for (const std::vector<JetValue>& row : tables->at(1).rows) {
        EXPECT_EQ(row.at(2), std::get<std::int64_t>(row.at(0)) == 14 ? JetValue(std::monostate{})
                                                                     : JetValue(JetUndecoded{}))
            << "id " << std::get<std::int64_t>(row.at(0));
    }
}

// A table that cannot be read is refused alone, with its reason; the tables after it are read.
TEST(JetReader, ATableRefusedLeavesTheOthersRead) {
    // workcitycity holds 35 rows; declaring 12 makes the reader refuse that table alone.
    JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    const std::size_t city = file.DefinitionPage(3);
    file.Put32(city, JetTestFile::kRowsField, 12);
    JetReader reader;
    ASSERT_TRUE(reader.Open(file.Bytes()));
    const JetTables tables = reader.ReadTables();
    ASSERT_EQ(tables.refused.size(), 1u);
    EXPECT_EQ(tables.refused[0].table, "workcitycity");
    EXPECT_EQ(tables.refused[0].reason, "table 'workcitycity' declares 12 rows and holds more");
    // Failure reports the reason of the refusal.
    EXPECT_EQ(reader.Failure(), tables.refused[0].reason);
    ASSERT_EQ(tables.read.size(), 1u);
    EXPECT_EQ(tables.read[0].name, "workcityprovince");
    EXPECT_EQ(tables.read[0].rows.size(), 484u);
}

// Each refusal of a file that is no Jet 4 database says why in words a user can act on.
TEST(JetHeader, SaysWhyAFileIsRefused) {
    const std::vector<unsigned char> good = ReadAll(MIYOUTONG_REGION_DATABASE);
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        const char* reason;
    };
    // Each case starts from a copy of the good bytes; the copies are changed below, after the
    // vector is built.
    std::vector<Case> cases = {
        {"Jet 3", good, "Jet 3 (Access 97) files are not supported"},
        {"ACE version", good, "Access 2007 and later (.accdb) files are not supported"},
        {"ACE signature", good, "Access 2007 and later (.accdb) files are not supported"},
        {"text", Fixture("not-a-database.db"), "it is not an Access database"},
        {"empty", {}, "it is not an Access database"},
        {"two pages", std::vector<unsigned char>(good.begin(), good.begin() + 2 * kJetPageSize),
         "it is cut short or padded: 8192 bytes"},
        {"a byte more", good, "it is cut short or padded: 155649 bytes"},
    };
    cases[0].file[0x14] = 0;
    cases[1].file[0x14] = 2;
    // Writes a 15-byte ACE signature over the signature at offset 4.
    std::memcpy(cases[2].file.data() + 4, "Standard ACE DB", 15);
    cases[6].file.push_back(0);
    for (const Case& c : cases) {
        std::string failure;
        EXPECT_FALSE(CheckJetHeader(c.file, "qwvxkz5.zzq", &failure)) << c.what;
        // rfind with position 0 checks that the failure text starts with the reason, so the reader
        // may add detail after it. Here 155649 is the 155648 good bytes plus one.
        EXPECT_EQ(failure.rfind(c.reason, 0), 0u) << c.what << ": " << failure;
        JetReader reader;
        EXPECT_FALSE(reader.Open(c.file)) << c.what;
        // Open must report the same text as CheckJetHeader for the same file.
        EXPECT_EQ(reader.Failure(), failure) << c.what;
    }
    std::string failure;
    // A password that differs only in the case of its last letter is refused with its own message.
    EXPECT_FALSE(CheckJetHeader(good, "qwvxkz5.zzQ", &failure));
    EXPECT_EQ(failure, "its database password is not the one this program uses");

    // Past the largest file the reader takes, whatever its pages hold.
    std::vector<unsigned char> huge = good;
    // The size limit is checked before any page is read. One page over the limit is refused, and
    // exactly kJetMaximumFileBytes, padded with zero bytes, still opens, so the limit is
    // inclusive.
    huge.resize(kJetMaximumFileBytes + kJetPageSize);
    JetReader reader;
    EXPECT_FALSE(reader.Open(huge));
    EXPECT_EQ(reader.Failure(), "it is larger than 16 MiB, far larger than any region database");
    huge.resize(kJetMaximumFileBytes);
    EXPECT_TRUE(reader.Open(huge)) << reader.Failure();
}

// workcityprovince's definition spread over two pages: 330 more index entries push
// its column entries across the end of its first page, onto a page appended to the file.
TEST(JetReader, JoinsATableDefinitionContinuedOnAnotherPage) {
    // The file is read once unchanged, so the changed file can be compared with it rather than
    // with fixed values.
    JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    const std::vector<unsigned char> originalFile = file.Bytes();
    const std::optional<std::vector<JetTable>> original = ReadAllTables(originalFile);
    ASSERT_TRUE(original);

    const std::size_t definition = file.DefinitionPage(4);
    const std::size_t realIndexes = file.U32(definition, JetTestFile::kRealIndexesField);
    const std::size_t added = 330;  // column entries from byte 63 + 12 * 331 = 4035 on
    // page points into the file's bytes; joined is built from it before AppendPage, so it is used
    // only while the file has its original size.
    const auto* page = file.Bytes().data() + definition * JetTestFile::kPage;
    const std::size_t split = JetTestFile::kColumnEntries + 12 * realIndexes;
    // joined holds the page up to the index entries' end, then 330 zeroed 12-byte entries, then
    // the rest of the page: 3960 bytes longer than one page.
    std::vector<unsigned char> joined(page, page + split);
    joined.resize(split + 12 * added, 0);
    joined.insert(joined.end(), page + split, page + JetTestFile::kPage);

    const std::size_t next = file.AppendPage();
    std::copy(joined.begin(), joined.begin() + JetTestFile::kPage,
              file.Bytes().begin() + static_cast<std::ptrdiff_t>(definition * JetTestFile::kPage));
    // The appended page gets type byte 0x02 and second byte 0x01; the part of joined past one page
    // is copied from byte 8 on.
    file.Put8(next, 0, 0x02);
    file.Put8(next, 1, 0x01);
    std::copy(joined.begin() + JetTestFile::kPage, joined.end(),
              file.Bytes().begin() + static_cast<std::ptrdiff_t>(next * JetTestFile::kPage + 8));
    // The real-index count grows by 330, so the reader skips the zeroed entries and finds the
    // column entries where they now begin.
    file.Put32(definition, JetTestFile::kRealIndexesField,
               static_cast<std::uint32_t>(realIndexes + added));
    // The next-page field links the definition page to its continuation; without it the column
    // entries past the page end would not be found.
    file.Put32(definition, JetTestFile::kNextPageField, static_cast<std::uint32_t>(next));

    std::string failure;
    const std::optional<std::vector<JetTable>> tables = ReadAllTables(file.Bytes(), &failure);
    ASSERT_TRUE(tables) << failure;
    // Joined across two pages, the definition must give the same columns and rows as the original
    // single page.
    EXPECT_EQ(ColumnNames(tables->at(1)), ColumnNames(original->at(1)));
    EXPECT_EQ(tables->at(1).rows, original->at(1).rows);
}

}  // namespace
}  // namespace miyoutong
