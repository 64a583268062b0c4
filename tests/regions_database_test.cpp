// The region database layer on real Access files: the fixtures, the shipped data.db and damaged
// copies of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "regions/catalogue/record_set.h"
#include "regions/catalogue/region_catalogue.h"
#include "regions/catalogue/region_database.h"
#include "support/jet_test_file.h"
#include "support/launcher.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

namespace fs = std::filesystem;

// Copies the program's password into a std::string, which the open cases and the checks below
// take.
const std::string kPassword(kRegionDatabasePassword);

std::string Fixture(const std::string& name) {
    return std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name;
}

// The shipped data.db, located by a path set at build time.
std::string ShippedDatabase() {
    return MIYOUTONG_REGION_DATABASE;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so one path can be rewritten with a new copy each round.
void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// All rows of a query as tab-joined UTF-8 lines, or "<closed>" when the query failed.
std::vector<std::string> Rows(RegionDatabase& db, const std::string& sql,
                              const std::vector<std::string>& fields) {
    // Binds before opening, because an unbound record set does not open. A failed Open must also
    // report -1 rows. On success, the row count is read once and the rows are walked with
    // MoveNext. Each field is GBK text, joined with tabs after conversion to UTF-8.
    RecordSet records;
    records.Bind(db);
    if (!records.Open(sql)) {
        EXPECT_EQ(records.RowCount(), -1);
        return {"<closed>"};
    }
    std::vector<std::string> rows;
    const int count = records.RowCount();
    for (int i = 0; i < count; ++i) {
        std::string line;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            line += (f == 0 ? "" : "\t") + GbkToUtf8(records.FieldText(fields[f]));
        }
        rows.push_back(line);
        records.MoveNext();
    }
    return rows;
}

// One open attempt: the file, the password given, and whether Open must succeed.
struct OpenCase {
    const char* file;  // a fixture, or "data.db" for the shipped database
    std::string password;
    bool opens;
};

// Each fixture opens only with its own password, and any other listed password fails.
// not-a-database.db and truncated.db never open. An empty name makes Fixture return the folder
// path itself, which is refused.
TEST(RegionDatabase, OpensOnlyJet4FilesWithTheirExactPassword) {
    const OpenCase cases[] = {
        {"data.db", kPassword, true},
        {"data.db", "qwvxkz5.zzQ", false},
        {"data.db", "qwvxkz5.zz", false},
        {"data.db", "qwvxkz5.zzqq", false},
        {"data.db", "", false},
        {"wrong-password.db", kPassword, false},
        {"wrong-password.db", "qwvxkz5.zzQ", true},
        {"other-password.db", kPassword, false},
        {"other-password.db", "password", true},
        {"no-password.db", kPassword, false},
        {"no-password.db", "", true},
        {"not-a-database.db", kPassword, false},
        {"not-a-database.db", "", false},
        {"truncated.db", kPassword, false},
        {"no-city-table.db", kPassword, true},
        {"edge-ids.db", kPassword, true},
        {"empty-tables.db", kPassword, true},
        {"missing.db", kPassword, false},
        {"", kPassword, false},  // the fixture folder itself
    };
    for (const OpenCase& c : cases) {
        const std::string path =
            std::string(c.file) == "data.db" ? ShippedDatabase() : Fixture(c.file);
        RegionDatabase db;
        EXPECT_EQ(db.Open(path, c.password), c.opens) << c.file << " with '" << c.password << "'";
        // IsOpen must agree with Open's result, including after a failure.
        EXPECT_EQ(db.IsOpen(), c.opens) << c.file;
    }
}

TEST(RegionDatabase, HoldsTheWholeContentOfDataDb) {
    // regions.csv holds a header, then the 35 workcitycity rows, then the 484 workcityprovince
    // rows, in id order.
    std::ifstream csv(Fixture("regions.csv"));
    std::string line;
    std::getline(csv, line);
    ASSERT_EQ(line, "table,id,name,code,parent");
    std::vector<std::string> expected;
    while (std::getline(csv, line)) {
        expected.push_back(line);
    }
    ASSERT_EQ(expected.size(), 35u + 484u);

    RegionDatabase db;
    ASSERT_TRUE(db.Open(ShippedDatabase(), kPassword));
    std::vector<std::string> actual;
    for (const std::string& row : Rows(db, "select * from workcitycity order by id ASC",
                                       {"id", "workcitycity", "workcitycityid"})) {
        // workcitycity has no parent column, so an empty fifth field is appended to match the
        // CSV's five columns.
        std::string csvRow = "workcitycity," + row + ",";
        std::replace(csvRow.begin(), csvRow.end(), '\t', ',');
        actual.push_back(csvRow);
    }
    for (const std::string& row :
         Rows(db, "select * from workcityprovince order by id ASC",
              {"id", "workcityprovince", "workcityprovinceid", "workcitycityid"})) {
        std::string csvRow = "workcityprovince," + row;
        std::replace(csvRow.begin(), csvRow.end(), '\t', ',');
        actual.push_back(csvRow);
    }
    EXPECT_EQ(actual, expected);
}

// The distinct typeof row shows id as integer and the three other columns as text for every row
// except id 14. Id 14 is checked separately below.
TEST(RegionDatabase, KeepsColumnTypesNullsAndTheStoredRowOrder) {
    RegionDatabase db;
    ASSERT_TRUE(db.Open(Fixture("edge-ids.db"), kPassword));
    const std::vector<std::string> types = {
        "integer\ttext\ttext\ttext",
    };
    EXPECT_EQ(Rows(db,
                   "select distinct typeof(id) as a, typeof(workcityprovince) as b, "
                   "typeof(workcitycityid) as c, typeof(workcityprovinceid) as d "
                   "from workcityprovince where id <> 14",
                   {"a", "b", "c", "d"}),
              types);
    // Id 14's code is Null, id 5's is an empty text; both read as empty text.
    EXPECT_EQ(Rows(db, "select id from workcityprovince where workcityprovinceid is null", {"id"}),
              std::vector<std::string>{"14"});
    EXPECT_EQ(Rows(db, "select id from workcityprovince where workcityprovinceid = ''", {"id"}),
              std::vector<std::string>{"5"});
    EXPECT_EQ(Rows(db, "select * from workcityprovince where id = 14", {"workcityprovinceid"}),
              std::vector<std::string>{""});
    // Without "order by" the rows come as they lie in the file.
    EXPECT_EQ(Rows(db, "select id from workcitycity", {"id"}),
              (std::vector<std::string>{"5", "9", "2", "7", "1", "8", "3", "6", "4"}));
    EXPECT_EQ(Rows(db, "select id from workcityprovince", {"id"}),
              (std::vector<std::string>{"9", "4", "12", "1", "11", "7", "3", "13", "6", "2", "10",
                                        "5", "8", "14"}));
    // The codes stay exactly as stored: "07", "7.9", "-3.7" and "abc" are not turned into numbers
    // here.
    EXPECT_EQ(Rows(db, "select * from workcitycity order by id ASC", {"workcitycityid"}),
              (std::vector<std::string>{"7", "07", "7.9", "12.9", "-3.7", "", "abc", "0", "-2"}));
}

TEST(RecordSet, FailingQueriesLeaveItClosed) {
    RegionDatabase db;
    // no-city-table.db lacks workcityprovince, so the first query fails. So does a query naming an
    // unknown column. The table that is present still answers with 35 rows.
    ASSERT_TRUE(db.Open(Fixture("no-city-table.db"), kPassword));
    EXPECT_EQ(Rows(db, "select * from workcityprovince where workcitycityid='05' order by id ASC",
                   {"id"}),
              std::vector<std::string>{"<closed>"});
    EXPECT_EQ(Rows(db, "select nosuchfield from workcitycity", {"id"}),
              std::vector<std::string>{"<closed>"});
    EXPECT_EQ(Rows(db, "select * from workcitycity order by id ASC", {"id"}).size(), 35u);
    // Only single read-only statements run.
    EXPECT_EQ(Rows(db, "delete from workcitycity", {"id"}), std::vector<std::string>{"<closed>"});
    EXPECT_EQ(Rows(db, "select 1; delete from workcitycity", {"id"}),
              std::vector<std::string>{"<closed>"});
    EXPECT_EQ(Rows(db, "select count(*) as n from workcitycity;", {"n"}),
              std::vector<std::string>{"35"});
}

// An empty table opens with 0 rows rather than failing. With no current row, FieldText gives "".
TEST(RecordSet, EmptyTablesGiveNoRows) {
    RegionDatabase db;
    ASSERT_TRUE(db.Open(Fixture("empty-tables.db"), kPassword));
    RecordSet records;
    records.Bind(db);
    for (const char* sql : {"select * from workcitycity order by id ASC",
                            "select * from workcityprovince where workcitycityid='-2' order by "
                            "id ASC"}) {
        ASSERT_TRUE(records.Open(sql)) << sql;
        EXPECT_EQ(records.RowCount(), 0) << sql;
        EXPECT_EQ(records.FieldText("id"), "");
    }
}

// Traces the record set's life. Unbound, it has -1 rows and will not open. Once bound but not yet
// opened, FieldText gives "". Field names match regardless of case, as "WorkCityCityID" shows. An
// unknown field gives "".
TEST(RecordSet, ReadsFieldsRowByRow) {
    RegionDatabase db;
    ASSERT_TRUE(db.Open(ShippedDatabase(), kPassword));
    RecordSet records;
    EXPECT_EQ(records.RowCount(), -1);
    EXPECT_FALSE(records.Open("select * from workcitycity")) << "not bound";
    records.Bind(db);
    EXPECT_EQ(records.FieldText("id"), "");
    ASSERT_TRUE(records.Open("select * from workcitycity where id >= 34 order by id ASC"));
    EXPECT_EQ(records.RowCount(), 2);
    EXPECT_EQ(records.FieldText("workcitycity"), Gbk("台湾"));
    EXPECT_EQ(records.FieldText("WorkCityCityID"), "34");
    EXPECT_EQ(records.FieldText("nosuchfield"), "");
    records.MoveNext();
    EXPECT_EQ(records.FieldText("workcitycity"), Gbk("海外"));
    EXPECT_EQ(records.FieldText("workcitycityid"), "-2");
    // Past the last row, FieldText gives "" and the row count stays 2.
    records.MoveNext();
    EXPECT_EQ(records.FieldText("workcitycity"), "");
    records.MoveNext();
    EXPECT_EQ(records.RowCount(), 2);

    // Opening an open record set replaces its rows; a failing open leaves it closed.
    ASSERT_TRUE(records.Open("select * from workcitycity where id = 1"));
    EXPECT_EQ(records.RowCount(), 1);
    EXPECT_EQ(records.FieldText("workcitycity"), Gbk("北京"));
    EXPECT_FALSE(records.Open("select * from nosuchtable"));
    EXPECT_EQ(records.RowCount(), -1);
    EXPECT_EQ(records.FieldText("workcitycity"), "");
    // Closing twice does no harm.
    records.Close();
    records.Close();
    EXPECT_EQ(records.RowCount(), -1);

    // Once the database is closed, a bound record set no longer opens.
    db.Close();
    EXPECT_FALSE(records.Open("select * from workcitycity"));
}

// Open closes any earlier file first. A failed reopen therefore leaves the object closed with no
// connection, not still on the previous file.
TEST(RegionDatabase, OpeningAgainClosesFirst) {
    RegionDatabase db;
    ASSERT_TRUE(db.Open(ShippedDatabase(), kPassword));
    ASSERT_TRUE(db.Open(Fixture("edge-ids.db"), kPassword));
    EXPECT_EQ(Rows(db, "select count(*) as n from workcitycity", {"n"}),
              std::vector<std::string>{"9"});
    EXPECT_FALSE(db.Open(Fixture("wrong-password.db"), kPassword));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Connection(), nullptr);
}

// ---- damaged copies of data.db ----

constexpr std::size_t kPage = 4096;

// memcpy reads the four bytes at any offset without an aligned access. The value is in host byte
// order.
std::uint32_t U32(const std::vector<unsigned char>& file, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

void PutU32(std::vector<unsigned char>& file, std::size_t at, std::uint32_t value) {
    std::memcpy(file.data() + at, &value, 4);
}

// The table definition page of a user table with the given number of columns.
std::size_t UserTableDefinition(const std::vector<unsigned char>& file, unsigned columns) {
    // Page 0 is skipped. A page matches on its byte 0, its byte 40, and the 16-bit column count in
    // bytes 45 and 46, low byte first. With 4 columns this is workcityprovince and with 3 it is
    // workcitycity, as the reasons in SaysWhyAFileDoesNotOpen name them.
    for (std::size_t page = 1; page < file.size() / kPage; ++page) {
        const unsigned char* p = file.data() + page * kPage;
        if (p[0] == 0x02 && p[40] == 0x4E && static_cast<unsigned>(p[45] | p[46] << 8) == columns) {
            return page;
        }
    }
    // Returns 0 after recording the failure, so callers still write inside the file.
    ADD_FAILURE() << "no user table with " << columns << " columns";
    return 0;
}

struct Damage {
    const char* what;
    void (*apply)(std::vector<unsigned char>& file);
};

// Each damage is applied to a fresh copy of the shipped file. Offset 16 of a table definition page
// holds the declared row count and offset 45 the column count, as their descriptions and the
// reasons below show.
const Damage kDamages[] = {
    {"random bytes over the header",
     [](std::vector<unsigned char>& file) {
         // Fixed seeds give the same random bytes on every run.
         std::mt19937 random(5);
         for (std::size_t i = 0; i < 0x98; ++i) {
             file[i] = static_cast<unsigned char>(random());
         }
     }},
    {"random bytes in the encrypted header block",
     [](std::vector<unsigned char>& file) {
         std::mt19937 random(7);
         for (std::size_t i = 0x18; i < 0x98; ++i) {
             file[i] = static_cast<unsigned char>(random());
         }
     }},
    {"Jet 3 version byte", [](std::vector<unsigned char>& file) { file[0x14] = 0; }},
    {"catalogue page zeroed",
     [](std::vector<unsigned char>& file) {
         std::fill(file.begin() + 2 * kPage, file.begin() + 3 * kPage, 0);
     }},
    {"catalogue usage map pointing past the end",
     [](std::vector<unsigned char>& file) { PutU32(file, 2 * kPage + 55, 0xFFFF00); }},
    {"table usage map pointing past the end",
     [](std::vector<unsigned char>& file) {
         PutU32(file, UserTableDefinition(file, 4) * kPage + 55, 0x7FFF00);
     }},
    {"table usage map naming a row that does not exist",
     [](std::vector<unsigned char>& file) {
         const std::size_t at = UserTableDefinition(file, 4) * kPage + 55;
         // Only the lowest byte of the four at offset 55 is replaced. The other three bytes are
         // kept.
         PutU32(file, at, (U32(file, at) & ~0xFFu) | 0xFE);
     }},
    {"table definition page zeroed",
     [](std::vector<unsigned char>& file) {
         const std::size_t page = UserTableDefinition(file, 3);
         std::fill(file.begin() + page * kPage, file.begin() + (page + 1) * kPage, 0);
     }},
    {"huge declared row count",
     [](std::vector<unsigned char>& file) {
         PutU32(file, UserTableDefinition(file, 4) * kPage + 16, 0x7FFFFFFF);
     }},
    {"declared row count one short",
     [](std::vector<unsigned char>& file) {
         const std::size_t at = UserTableDefinition(file, 3) * kPage + 16;
         // Declares one row fewer than workcitycity holds.
         PutU32(file, at, U32(file, at) - 1);
     }},
    {"column count beyond Jet's limit",
     [](std::vector<unsigned char>& file) {
         const std::size_t at = UserTableDefinition(file, 3) * kPage + 45;
         file[at] = 0xFF;
         file[at + 1] = 0x7F;
     }},
    {"cut after the first ten pages",
     [](std::vector<unsigned char>& file) { file.resize(10 * kPage); }},
    {"one byte more than whole pages", [](std::vector<unsigned char>& file) { file.push_back(0); }},
};

TEST(RegionDatabase, DamagedCopiesFailToOpen) {
    testing_support::TempDirectory dir;
    const std::vector<unsigned char> original = ReadAll(ShippedDatabase());
    // 155648 bytes is 38 pages of 4096. A different size would mean the page offsets used above no
    // longer fit the file.
    ASSERT_EQ(original.size(), 155648u);
    int index = 0;
    for (const Damage& damage : kDamages) {
        std::vector<unsigned char> file = original;
        damage.apply(file);
        // Each damaged copy gets its own file name.
        const fs::path path = dir.path() / ("damaged-" + std::to_string(index++) + ".db");
        WriteAll(path, file);
        RegionDatabase db;
        EXPECT_FALSE(db.Open(Utf8Path(path), kPassword)) << damage.what;
    }
    // The same copy without damage opens: the failures above come from the damage.
    WriteAll(dir.path() / "intact.db", original);
    RegionDatabase db;
    EXPECT_TRUE(db.Open(Utf8Path(dir.path() / "intact.db"), kPassword));
}

// Random damage anywhere past the header: the open may succeed or fail, but it returns, in time,
// and what it returns can be used.
TEST(RegionDatabase, RandomDamageNeverCrashesOrHangs) {
    testing_support::TempDirectory dir;
    const std::vector<unsigned char> original = ReadAll(ShippedDatabase());
    // A fixed seed makes the 60 rounds the same on every run.
    std::mt19937 random(20240605);
    const fs::path path = dir.path() / "random.db";
    constexpr int kRounds = 60;
    int opened = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<unsigned char> file = original;
        // Each round changes 1 to 16 bytes, all past the first page, so the file header stays
        // intact.
        const int changes = 1 + static_cast<int>(random() % 16);
        for (int i = 0; i < changes; ++i) {
            // kPage plus a remainder below size minus kPage always lands in [kPage, size).
            file[kPage + random() % (file.size() - kPage)] = static_cast<unsigned char>(random());
        }
        WriteAll(path, file);
        const auto started = std::chrono::steady_clock::now();
        RegionDatabase db;
        const bool ok = db.Open(Utf8Path(path), kPassword);
        // Open must return within 4 seconds whether or not it succeeds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4))
            << "round " << round;
        if (ok) {
            ++opened;
            RecordSet records;
            records.Bind(db);
            // When a damaged file opens and the query opens too, the row count must not be
            // negative.
            if (records.Open("select * from workcitycity order by id ASC")) {
                EXPECT_GE(records.RowCount(), 0);
            }
        }
    }
    // Most single-byte damage falls on pages nothing reads; some of it must be caught.
    EXPECT_GT(opened, 0);
    // At least one round must fail to open and at least one must succeed.
    EXPECT_LT(opened, kRounds);
}

// Fuzzed copies of data.db that made libmdb, the library read before, allocate without end, loop,
// or read far past a buffer: a catalogue row whose variable offsets run backwards, a table
// definition page that is none, a row claiming 3,840 columns. They do not open.
TEST(RegionDatabase, FilesThatBrokeTheFormerLibraryDoNotOpen) {
    // All three are opened with the right password, so each refusal comes from the file's content.
    for (const char* name : {"hostile-memory.db", "hostile-endless.db", "hostile-overread.db"}) {
        RegionDatabase db;
        EXPECT_FALSE(db.Open(Fixture(name), kPassword)) << name;
    }
}

// Why a file does not open, as the user is told it.
TEST(RegionDatabase, SaysWhyAFileDoesNotOpen) {
    testing_support::TempDirectory dir;
    const std::vector<unsigned char> original = ReadAll(ShippedDatabase());
    struct Case {
        const char* what;
        void (*apply)(std::vector<unsigned char>& file);
        const char* reason;
    };
    const Case cases[] = {
        {"Jet 3", [](std::vector<unsigned char>& file) { file[0x14] = 0; },
         "Jet 3 (Access 97) files are not supported"},
        {"twelve region rows declared",
         [](std::vector<unsigned char>& file) {
             // The 4-column table, workcityprovince, is declared to hold 12 rows while it holds
             // 484. The message reports the count as declared.
             PutU32(file, UserTableDefinition(file, 4) * kPage + 16, 12);
         },
         "table 'workcityprovince' declares 12 rows and holds more"},
        {"a row too many declared",
         [](std::vector<unsigned char>& file) {
             // The 3-column table, workcitycity, holds 35 rows. Declaring 36 is refused too, with
             // both counts given.
             PutU32(file, UserTableDefinition(file, 3) * kPage + 16, 36);
         },
         "table 'workcitycity' declares 36 rows and holds 35"},
        {"another password",
         [](std::vector<unsigned char>& file) { file = ReadAll(Fixture("other-password.db")); },
         "its database password is not the one this program uses"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> file = original;
        c.apply(file);
        WriteAll(dir.path() / "data.db", file);
        RegionDatabase db;
        EXPECT_FALSE(db.Open(Utf8Path(dir.path() / "data.db"), kPassword)) << c.what;
        EXPECT_EQ(db.Failure(), c.reason) << c.what;
    }
    RegionDatabase db;
    // A missing file and a folder get distinct reasons.
    EXPECT_FALSE(db.Open(Utf8Path(dir.path() / "none.db"), kPassword));
    EXPECT_EQ(db.Failure(), "there is no such file");
    EXPECT_FALSE(db.Open(dir.str(), kPassword));
    EXPECT_EQ(db.Failure(), "it is a folder, not a file");
    // A successful Open resets Failure to an empty string.
    ASSERT_TRUE(db.Open(ShippedDatabase(), kPassword));
    EXPECT_EQ(db.Failure(), "");
}

// What a user may add to data.db in an Access-compatible program, crafted here with the test
// file builder (no program that writes Access files can be installed on the build machine): a
// Memo column (a note) added to the region table, and a table of their own that the reader
// cannot read. Neither stops the region lists; the note is left out of the loaded table, so a
// query naming it fails rather than read Null.
TEST(RegionDatabase, WhatAUserAddsDoesNotStopTheRegionLists) {
    testing_support::TempDirectory dir;
    using testing_support::JetTestFile;
    JetTestFile file = JetTestFile::Load(ShippedDatabase());
    // DefinitionPage(4) is the 4-column workcityprovince. By the comment above, column type 0x0C
    // is Memo.
    const std::size_t province = file.DefinitionPage(4);
    file.AddVariableColumn(province, "note", 0x0C);
    file.Save(dir.path() / "noted.db");
    RegionDatabase db;
    ASSERT_TRUE(db.Open(Utf8Path(dir.path() / "noted.db"), kPassword)) << db.Failure();
    // 38 rows for "22" is 重庆's list without its "不限": 39 items in the catalogue test.
    EXPECT_EQ(Rows(db, "select * from workcityprovince where workcitycityid='22' order by id ASC",
                   {"workcityprovince"})
                  .size(),
              38u);
    // Selecting the added column fails rather than returning rows.
    EXPECT_EQ(Rows(db, "select note from workcityprovince", {"note"}),
              std::vector<std::string>{"<closed>"});

    // workcitycity renamed in the catalogue (a table of the user's, not one the lists read) and
    // damaged: the region table workcityprovince still opens.
    JetTestFile other = JetTestFile::Load(ShippedDatabase());
    const std::size_t city = other.DefinitionPage(3);
    // Declares 1 row in workcitycity's definition, which holds 35. This damage matters only if
    // that table is still read.
    other.Put32(city, JetTestFile::kRowsField, 1);
    // The catalogue keeps names as UTF-16: "workcitycity" not followed by "province".
    std::string name;
    for (const char c : std::string("workcitycity")) {
        name += c;
        name += '\0';
    }
    std::vector<unsigned char>& bytes = other.Bytes();
    bool renamed = false;
    for (std::size_t page = 1; page < other.PageCount(); ++page) {
        // Only type 0x01 pages are searched.
        if (other.U8(page, 0) != 0x01) {
            continue;  // the definitions name the column workcitycity too
        }
        const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage);
        for (auto at = std::search(begin, begin + kPage, name.begin(), name.end());
             at != begin + kPage;
             at = std::search(at + 1, begin + kPage, name.begin(), name.end())) {
            // A match needs 26 bytes left so that at[24] exists. at[24] is the first byte of the
            // next UTF-16 character; when it is 'p', the match is skipped. at[22] is the last
            // letter of the name, so the table becomes "workcitycitz".
            if (begin + kPage - at > 26 && at[24] != 'p') {
                at[22] = 'z';
                renamed = true;
            }
        }
    }
    // At least one catalogue entry must have been renamed, or the test would prove nothing.
    ASSERT_TRUE(renamed);
    other.Save(dir.path() / "other-table.db");
    RegionDatabase withOther;
    ASSERT_TRUE(withOther.Open(Utf8Path(dir.path() / "other-table.db"), kPassword))
        << withOther.Failure();
    // The region table still yields all 484 rows.
    EXPECT_EQ(Rows(withOther, "select count(*) as n from workcityprovince", {"n"}),
              std::vector<std::string>{"484"});
    // No table is named workcitycity any more, so the query fails.
    EXPECT_EQ(Rows(withOther, "select * from workcitycity", {"id"}),
              std::vector<std::string>{"<closed>"});
}

TEST(RegionDatabase, RefusesWhatIsNotARegularFile) {
    RegionDatabase db;
    // The null device is not a regular file.
    EXPECT_FALSE(db.Open(testing_support::kNullDevice, kPassword));
    testing_support::TempDirectory dir;
    EXPECT_FALSE(db.Open(dir.str(), kPassword)) << "a folder";
}

TEST(RegionDatabase, RefusesAFileLargerThanAnyRegionDatabase) {
    testing_support::TempDirectory dir;
    std::vector<unsigned char> file = ReadAll(ShippedDatabase());
    // The first bytes are the shipped database, padded with zeros to 17 MiB.
    file.resize(17 * 1024 * 1024);
    WriteAll(dir.path() / "huge.db", file);
    RegionDatabase db;
    EXPECT_FALSE(db.Open(Utf8Path(dir.path() / "huge.db"), kPassword));
}

}  // namespace
}  // namespace miyoutong
