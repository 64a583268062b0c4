// Our Jet 4 reader against two independent readers of Access files, on every Jet 4 file we have
// and on files the test derives from data.db with one thing changed: mdb-export (mdbtools) and the
// npm package mdb-reader run with node (tests/oracles/). scripts/setup installs both; a reader that
// is missing fails the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "regions/jet/jet_reader.h"
#include "support/grown_region_file.h"
#include "support/jet_test_file.h"
#include "support/run_program.h"
#include "support/temp_directory.h"
#include "text/utf8.h"

namespace miyoutong {
namespace {

using testing_support::GeneratedRegion;
using testing_support::JetTestFile;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDirectory;

const std::string kMdbReaderDump = std::string(MIYOUTONG_ORACLES_DIR) + "/mdb_reader_dump.mjs";

std::string Fixture(const std::string& name) {
    return std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name;
}

// The tables of `file`, which must outlive them.
std::optional<std::vector<JetTable>> ReadWithOurs(const std::vector<unsigned char>& file,
                                                  std::string& failure) {
    JetReader reader;
    std::optional<std::vector<JetTable>> tables;
    if (reader.Open(file)) {
        JetTables all = reader.ReadTables();
        if (all.refused.empty()) {
            tables = std::move(all.read);
        }
    }
    failure = reader.Failure();
    return tables;
}

// ---- the tables as the oracles write them ----

// A table as `mdb-export -d TAB -e -0 NULL` writes it (header line, then a line a row), or as
// tests/oracles/mdb_reader_dump.mjs writes it after a line with the table's name. mdb-export
// writes an empty text as it writes Null; mdb-reader tells them apart.
std::string AsOracleText(const JetTable& table, bool emptyTextIsNull) {
    std::string out;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        out += (i == 0 ? "" : "\t") + table.columns[i].name;
    }
    out += '\n';
    for (const std::vector<JetValue>& row : table.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += i == 0 ? "" : "\t";
            const JetValue& value = row[i];
            const auto* text = std::get_if<std::string>(&value);
            if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                out += std::to_string(*integer);
            } else if (const auto* real = std::get_if<double>(&value)) {
                char digits[32];
                out.append(digits, std::to_chars(digits, digits + sizeof digits, *real).ptr);
            } else if (std::holds_alternative<JetUndecoded>(value)) {
                out += "<undecoded>";
            } else if (text == nullptr || (text->empty() && emptyTextIsNull)) {
                out += "NULL";
            } else {
                out += '"';
                for (const char c : *text) {
                    out += c == '\\'   ? "\\\\"
                           : c == '\t' ? "\\t"
                           : c == '\r' ? "\\r"
                           : c == '\n' ? "\\n"
                           : c == '"'  ? "\"\""
                                       : std::string(1, c);
                }
                out += '"';
            }
        }
        out += '\n';
    }
    return out;
}

ProgramResult RunOracle(const std::string& program, const std::vector<std::string>& args) {
    const ProgramResult run = RunProgram(program, args);
    EXPECT_TRUE(run.started) << program << " is missing: run scripts/setup";
    return run;
}

// The first line where two outputs differ, or nothing when they are the same. With
// `anyRowOrder` the lines are compared as sets.
std::string FirstDifference(std::vector<std::string> theirs, std::vector<std::string> ours,
                            bool anyRowOrder) {
    if (anyRowOrder) {
        std::sort(theirs.begin(), theirs.end());
        std::sort(ours.begin(), ours.end());
    }
    for (std::size_t i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
        const std::string their = i < theirs.size() ? theirs[i] : "(no line)";
        const std::string our = i < ours.size() ? ours[i] : "(no line)";
        if (their != our) {
            return "line " + std::to_string(i + 1) + ": the oracle's " + their + ", ours " + our;
        }
    }
    return {};
}

// Our tables against both oracles. `movedRow`: Access marks a row that was moved to another
// page deleted where it now lies and reads it through the pointer left in its old place; both
// oracles take the two flags the other way round and read it in its new place, so the rows are
// compared with them as sets.
void ExpectOraclesAgree(const std::string& what, const std::string& path, bool movedRow = false) {
    const JetTestFile file = JetTestFile::Load(path);
    std::string failure;
    const std::optional<std::vector<JetTable>> tables = ReadWithOurs(file.Bytes(), failure);
    ASSERT_TRUE(tables) << what << ": " << failure;

    const ProgramResult names = RunOracle("mdb-tables", {"-1", path});
    std::string ourNames;
    for (const JetTable& table : *tables) {
        ourNames += table.name + "\n";
    }
    EXPECT_EQ(names.out, ourNames) << what << ": table names, mdb-tables";
    for (const JetTable& table : *tables) {
        const ProgramResult exported =
            RunOracle("mdb-export", {"-d", "\t", "-e", "-0", "NULL", path, table.name});
        EXPECT_EQ(exported.exitCode, 0) << what << ": " << exported.err;
        EXPECT_EQ(FirstDifference(testing_support::Lines(exported.out),
                                  testing_support::Lines(AsOracleText(table, true)), movedRow),
                  "")
            << what << ": " << table.name << ", mdb-export";
    }

    const ProgramResult dumped = RunOracle("node", {kMdbReaderDump, path});
    ASSERT_EQ(dumped.exitCode, 0)
        << what << ": " << dumped.err
        << "(mdb-reader is installed into tests/oracles by scripts/setup)";
    std::string ours;
    for (const JetTable& table : *tables) {
        ours += table.name + "\n" + AsOracleText(table, false);
    }
    EXPECT_EQ(
        FirstDifference(testing_support::Lines(dumped.out), testing_support::Lines(ours), movedRow),
        "")
        << what << ", mdb-reader";
}

TEST(JetOracles, AgreeOnEveryRegionDatabaseFile) {
    ExpectOraclesAgree("data.db", MIYOUTONG_REGION_DATABASE);
    for (const char* name : {"edge-ids.db", "empty-tables.db", "no-city-table.db", "no-password.db",
                             "other-password.db", "wrong-password.db"}) {
        ExpectOraclesAgree(name, Fixture(name));
    }
}

// Copies of data.db with one thing changed, as Access itself would have stored it.
struct Derivation {
    const char* what;
    void (*apply)(JetTestFile& file);
    std::size_t provinceRows;  // what the change leaves in workcityprovince
    bool movedRow = false;
};

std::size_t ProvinceDefinition(const JetTestFile& file) {
    return file.DefinitionPage(4);
}

std::size_t CityDefinition(const JetTestFile& file) {
    return file.DefinitionPage(3);
}

// workcitycity's id (a Long Integer) read as another type of number.
void RetypeCityIds(JetTestFile& file, unsigned char type) {
    const std::size_t definition = CityDefinition(file);
    file.Put8(definition, file.ColumnEntry(definition, 0), type);
}

const Derivation kDerivations[] = {
    {"a deleted row (Access sets both flags)",
     [](JetTestFile& file) {
         const std::size_t definition = ProvinceDefinition(file);
         file.FlagRow(file.DataPages(definition).front(), 3, 0xC000);
         file.Put32(definition, JetTestFile::kRowsField,
                    file.U32(definition, JetTestFile::kRowsField) - 1);
     },
     483},
    {"a row moved to another page, a pointer left in its place",
     [](JetTestFile& file) {
         const std::vector<std::size_t> pages = file.DataPages(ProvinceDefinition(file));
         const std::size_t from = pages.front();
         const std::size_t to = pages.back();
         const unsigned moved = file.AppendRow(to, file.Row(from, 2), 0x8000);
         file.Put32(from, file.RowStart(from, 2), static_cast<std::uint32_t>(to << 8 | moved));
         file.FlagRow(from, 2, 0x4000);
     },
     484, true},
    {"a Null code",
     [](JetTestFile& file) {
         const std::size_t page = file.DataPages(ProvinceDefinition(file)).front();
         const std::size_t mask = file.RowEnd(page, 5) - 1;  // four columns: one byte
         file.Put8(page, mask, file.U8(page, mask) & ~(1u << 2));
     },
     484},
    {"a usage map held in its row instead of on a bitmap page",
     [](JetTestFile& file) {
         const std::size_t definition = CityDefinition(file);
         const std::uint32_t map = file.U32(definition, JetTestFile::kUsageMapField);
         const std::size_t page = file.PointerPage(map);
         const std::size_t start = file.PointerRowStart(map);
         const std::size_t end = file.RowEnd(page, map & 0xFF);
         for (std::size_t at = start; at < end; ++at) {
             file.Put8(page, at, 0);
         }
         for (const std::size_t data : file.DataPages(definition)) {
             file.Put8(page, start + 5 + data / 8,
                       file.U8(page, start + 5 + data / 8) | 1u << (data % 8));
         }
     },
     484},
    {"a Memo column added to workcityprovince after its rows were written",
     [](JetTestFile& file) { file.AddVariableColumn(ProvinceDefinition(file), "note", 0x0C); },
     484},
    {"ids read as Integer", [](JetTestFile& file) { RetypeCityIds(file, 0x03); }, 484},
    {"ids read as Byte", [](JetTestFile& file) { RetypeCityIds(file, 0x02); }, 484},
    {"ids read as Yes/No", [](JetTestFile& file) { RetypeCityIds(file, 0x01); }, 484},
};

TEST(JetOracles, AgreeOnFilesDerivedFromDataDb) {
    TempDirectory dir;
    int index = 0;
    for (const Derivation& derivation : kDerivations) {
        JetTestFile file = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
        derivation.apply(file);
        const std::string path =
            (dir.path() / ("derived-" + std::to_string(index++) + ".db")).string();
        file.Save(path);
        std::string failure;
        const std::optional<std::vector<JetTable>> tables = ReadWithOurs(file.Bytes(), failure);
        ASSERT_TRUE(tables) << derivation.what << ": " << failure;
        EXPECT_EQ(tables->at(1).rows.size(), derivation.provinceRows) << derivation.what;
        if (derivation.movedRow) {
            EXPECT_EQ(tables->at(1).rows[2].at(0), JetValue(std::int64_t{3}))
                << "a moved row is read in its old place";
        }
        ExpectOraclesAgree(derivation.what, path, derivation.movedRow);
    }
}

// The values of a region the test added, as a reader should read them.
std::vector<JetValue> ValuesOf(const GeneratedRegion& region) {
    std::string name;
    for (const char16_t c : region.name) {
        AppendUtf8(name, c);
    }
    return {std::int64_t{region.id}, name, region.code, region.parent};
}

// Region databases larger than data.db, as one with county-level lists would be: every row read,
// as the oracles read them, the last one as it was written.
TEST(JetOracles, AgreeOnGrownRegionDatabases) {
    TempDirectory dir;
    const JetTestFile dataDb = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    for (const std::size_t rows : {2000, 20000, 100000}) {
        const std::string what = std::to_string(rows) + " region rows";
        const JetTestFile file = testing_support::GrowRegionTables(dataDb, rows);
        const std::string path = (dir.path() / ("grown-" + std::to_string(rows) + ".db")).string();
        file.Save(path);
        std::string failure;
        const std::optional<std::vector<JetTable>> tables = ReadWithOurs(file.Bytes(), failure);
        ASSERT_TRUE(tables) << what << ": " << failure;
        const JetRows& province = tables->at(1).rows;
        ASSERT_EQ(province.size(), rows - 35) << what;
        EXPECT_EQ(province[rows - 36], ValuesOf(testing_support::GeneratedRegionAt(
                                           rows - testing_support::kDataDbRegionRows - 1)))
            << what;
        ExpectOraclesAgree(what, path);
    }
}

// Neither a text file nor a file cut after its header page is a database to any of the readers.
TEST(JetOracles, AllRefuseWhatIsNoJet4Database) {
    for (const char* name : {"not-a-database.db", "truncated.db"}) {
        std::string failure;
        EXPECT_FALSE(ReadWithOurs(JetTestFile::Load(Fixture(name)).Bytes(), failure)) << name;
        EXPECT_NE(RunOracle("mdb-tables", {"-1", Fixture(name)}).exitCode, 0) << name;
        EXPECT_NE(RunOracle("node", {kMdbReaderDump, Fixture(name)}).exitCode, 0) << name;
    }
}

}  // namespace
}  // namespace miyoutong
