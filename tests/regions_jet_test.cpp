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

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Fixture(const std::string& name) {
    return ReadAll(std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name);
}

TEST(JetHeader, ReadsDateAndPassword) {
    const std::optional<JetHeader> header = ReadJetHeader(ReadAll(MIYOUTONG_REGION_DATABASE));
    ASSERT_TRUE(header);
    // 2004-06-05 13:06:59
    EXPECT_EQ(std::floor(header->creationDate), 38143);
    EXPECT_NEAR(header->creationDate - 38143, (13 * 3600 + 6 * 60 + 59) / 86400.0, 1 / 86400.0);
    EXPECT_EQ(header->password, u"qwvxkz5.zzq");

    const std::optional<JetHeader> none = ReadJetHeader(Fixture("no-password.db"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->password, u"");
    EXPECT_FALSE(ReadJetHeader(Fixture("not-a-database.db")));
    EXPECT_FALSE(ReadJetHeader(Fixture("truncated.db")));
}

TEST(JetHeader, PasswordsCompareExactly) {
    JetHeader header;
    header.password = u"qwvxkz5.zzq";
    EXPECT_TRUE(JetPasswordMatches(header, "qwvxkz5.zzq"));
    EXPECT_FALSE(JetPasswordMatches(header, "QWVXKZ5.ZZQ"));
    EXPECT_FALSE(JetPasswordMatches(header, "qwvxkz5.zzq "));
    EXPECT_FALSE(JetPasswordMatches(header, ""));
    header.password = u"密码";
    EXPECT_TRUE(JetPasswordMatches(header, Gbk("密码")));
    EXPECT_FALSE(JetPasswordMatches(header, "密码")) << "UTF-8 bytes are not the GBK password";
    header.password.clear();
    EXPECT_TRUE(JetPasswordMatches(header, ""));
    EXPECT_FALSE(JetPasswordMatches(header, "x"));
}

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
    std::vector<unsigned char> twoPages(good.begin(), good.begin() + 2 * kJetPageSize);
    EXPECT_FALSE(CheckJetHeader(twoPages, "qwvxkz5.zzq"));
    std::vector<unsigned char> ragged(good.begin(), good.end() - 1);
    EXPECT_FALSE(CheckJetHeader(ragged, "qwvxkz5.zzq"));
}

std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>(v));
    }
    return bytes;
}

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
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeJetText(c.stored), c.utf8) << c.utf8;
    }
}

using testing_support::JetTestFile;

std::optional<std::vector<JetTable>> ReadAllTables(const std::vector<unsigned char>& file,
                                                   std::string* failure = nullptr) {
    JetReader reader;
    std::optional<std::vector<JetTable>> tables;
    if (reader.Open(file)) {
        tables = reader.ReadTables();
    }
    if (failure != nullptr) {
        *failure = reader.Failure();
    }
    return tables;
}

std::vector<std::string> ColumnNames(const JetTable& table) {
    std::vector<std::string> names;
    for (const JetColumn& column : table.columns) {
        names.push_back(column.name);
    }
    return names;
}

TEST(JetReader, ReadsTheUserTablesWithTheirRowsInStoredOrder) {
    const std::optional<std::vector<JetTable>> tables = ReadAllTables(Fixture("edge-ids.db"));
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
        EXPECT_EQ(column.type, column.name == "id" ? JetColumnType::Integer : JetColumnType::Text)
            << column.name;
    }
    std::vector<std::int64_t> ids;
    for (const std::vector<JetValue>& row : city.rows) {
        ids.push_back(std::get<std::int64_t>(row.at(0)));
    }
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

TEST(JetReader, FindsATableByItsExactName) {
    const std::vector<unsigned char> file = ReadAll(MIYOUTONG_REGION_DATABASE);
    JetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Failure();
    EXPECT_EQ(reader.TableNames(), (std::vector<std::string>{"workcitycity", "workcityprovince"}));
    const std::optional<JetTable> province = reader.ReadTable("workcityprovince");
    ASSERT_TRUE(province) << reader.Failure();
    EXPECT_EQ(province->rows.size(), 484u);
    // A table read again, alone or with the others, reads the same.
    const std::optional<std::vector<JetTable>> all = reader.ReadTables();
    ASSERT_TRUE(all) << reader.Failure();
    EXPECT_EQ(all->at(1).rows, province->rows);
    EXPECT_EQ(reader.ReadTable("workcityprovince")->rows, province->rows);
    EXPECT_EQ(all->at(0).rows.size(), 35u);
    EXPECT_EQ(all->at(0).rows.at(34).at(1), JetValue(std::string("海外")));

    for (const char* name : {"WorkCityProvince", "MSysObjects", ""}) {
        EXPECT_FALSE(reader.ReadTable(name)) << name;
        EXPECT_EQ(reader.Failure(), std::string("no table ") + name);
    }

    JetReader oneTable;
    ASSERT_TRUE(oneTable.Open(Fixture("no-city-table.db")));
    EXPECT_EQ(oneTable.TableNames(), std::vector<std::string>{"workcitycity"});
    EXPECT_FALSE(oneTable.ReadTable("workcityprovince"));

    const std::optional<std::vector<JetTable>> empty = ReadAllTables(Fixture("empty-tables.db"));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->size(), 2u);
    EXPECT_EQ(empty->at(0).columns.size(), 3u);
    EXPECT_EQ(empty->at(1).columns.size(), 4u);
    EXPECT_TRUE(empty->at(0).rows.empty());
    EXPECT_TRUE(empty->at(1).rows.empty());
}

TEST(JetReader, FailsWithoutAFile) {
    JetReader reader;
    EXPECT_FALSE(reader.ReadTables());
    EXPECT_EQ(reader.Failure(), "no file open");
    EXPECT_FALSE(reader.Open(Fixture("truncated.db")));
    EXPECT_FALSE(reader.Failure().empty());
    EXPECT_FALSE(reader.ReadTable("workcitycity"));
}

// The column type byte of workcitycity's id (a Long Integer) or name (a Text) changed: numbers
// read as the new type reads the stored bytes, Yes/No from the null mask, types the reader hands
// on as Null, and memo or OLE columns refused.
TEST(JetReader, ReadsEachColumnTypeAsStoredAndRefusesLongValues) {
    struct Case {
        const char* what;
        unsigned column;
        unsigned char type;
        JetColumnType readAs;
        JetValue first;  // the value of id 1's column, or Null for a refused file
        const char* failure = "";
    };
    float single = 0;
    const std::uint32_t one = 1;
    std::memcpy(&single, &one, sizeof single);
    const Case cases[] = {
        {"Integer", 0, 0x03, JetColumnType::Integer, std::int64_t{1}},
        {"Byte", 0, 0x02, JetColumnType::Integer, std::int64_t{1}},
        {"Yes/No", 0, 0x01, JetColumnType::Integer, std::int64_t{1}},
        {"Single", 0, 0x06, JetColumnType::Real, double{single}},
        {"Date/Time", 0, 0x08, JetColumnType::Other, std::monostate{}},
        {"Currency", 0, 0x05, JetColumnType::Other, std::monostate{}},
        {"Memo", 1, 0x0C, JetColumnType::Other, std::monostate{}, "memo or OLE"},
        {"OLE", 1, 0x0B, JetColumnType::Other, std::monostate{}, "memo or OLE"},
    };
    for (const Case& c : cases) {
        JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
        const std::size_t definition = file.DefinitionPage(3);
        file.Put8(definition, file.ColumnEntry(definition, c.column), c.type);
        std::string failure;
        const std::optional<std::vector<JetTable>> tables = ReadAllTables(file.Bytes(), &failure);
        if (*c.failure != '\0') {
            EXPECT_FALSE(tables) << c.what;
            EXPECT_NE(failure.find(c.failure), std::string::npos) << c.what << ": " << failure;
            continue;
        }
        ASSERT_TRUE(tables) << c.what << ": " << failure;
        const JetTable& city = tables->at(0);
        EXPECT_EQ(city.columns.at(c.column).type, c.readAs) << c.what;
        EXPECT_EQ(city.rows.at(0).at(c.column), c.first) << c.what;
        EXPECT_EQ(city.rows.at(0).at(1), JetValue(std::string("北京"))) << c.what;
    }
}

// workcityprovince's definition spread over two pages: 330 more index entries push
// its column entries across the end of its first page, onto a page appended to the file.
TEST(JetReader, JoinsATableDefinitionContinuedOnAnotherPage) {
    JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    const std::optional<std::vector<JetTable>> original = ReadAllTables(file.Bytes());
    ASSERT_TRUE(original);

    const std::size_t definition = file.DefinitionPage(4);
    const std::size_t realIndexes = file.U32(definition, JetTestFile::kRealIndexesField);
    const std::size_t added = 330;  // column entries from byte 63 + 12 * 331 = 4035 on
    const auto* page = file.Bytes().data() + definition * JetTestFile::kPage;
    const std::size_t split = JetTestFile::kColumnEntries + 12 * realIndexes;
    std::vector<unsigned char> joined(page, page + split);
    joined.resize(split + 12 * added, 0);
    joined.insert(joined.end(), page + split, page + JetTestFile::kPage);

    const std::size_t next = file.AppendPage();
    std::copy(joined.begin(), joined.begin() + JetTestFile::kPage,
              file.Bytes().begin() + static_cast<std::ptrdiff_t>(definition * JetTestFile::kPage));
    file.Put8(next, 0, 0x02);
    file.Put8(next, 1, 0x01);
    std::copy(joined.begin() + JetTestFile::kPage, joined.end(),
              file.Bytes().begin() + static_cast<std::ptrdiff_t>(next * JetTestFile::kPage + 8));
    file.Put32(definition, JetTestFile::kRealIndexesField,
               static_cast<std::uint32_t>(realIndexes + added));
    file.Put32(definition, JetTestFile::kNextPageField, static_cast<std::uint32_t>(next));

    std::string failure;
    const std::optional<std::vector<JetTable>> tables = ReadAllTables(file.Bytes(), &failure);
    ASSERT_TRUE(tables) << failure;
    EXPECT_EQ(ColumnNames(tables->at(1)), ColumnNames(original->at(1)));
    EXPECT_EQ(tables->at(1).rows, original->at(1).rows);
}

}  // namespace
}  // namespace miyoutong
