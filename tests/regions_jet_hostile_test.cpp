// Hostile region database files, each derived from data.db by the test with one structure broken:
// every one ends in the reader's refusal, with the reason it names, in bounded time and memory,
// and the region database does not open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bounded_region_read.h"
#include "support/jet_test_file.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::BoundedRead;
using testing_support::JetTestFile;
using testing_support::MemoryBound;
using testing_support::OpenRegionDatabaseBounded;
using testing_support::ReadJetBounded;

constexpr std::uint32_t kPastTheFile = 0x7FFFFF;
// Flag passed to FlagRow and ORed into row slots: the row's first 4 bytes then hold a pointer to
// where its values were moved, which the reader follows instead of decoding the row.
constexpr unsigned kOverflow = 0x4000;

std::size_t Province(const JetTestFile& file) {
    return file.DefinitionPage(4);
}

std::size_t City(const JetTestFile& file) {
    return file.DefinitionPage(3);
}

std::size_t FirstProvincePage(const JetTestFile& file) {
    return file.DataPages(Province(file)).front();
}

// The catalogue row of the table defined on `definition`: its page and start. An object's Id is
// the first fixed column, after the row's 2-byte column count.
std::pair<std::size_t, std::size_t> CatalogueRow(const JetTestFile& file, std::size_t definition) {
    // Page 2 holds the catalogue's definition. Its data pages are scanned row by row, and the
    // first row whose 32-bit Id equals `definition` is returned.
    for (const std::size_t page : file.DataPages(2)) {
        for (unsigned row = 0; row < file.RowCount(page); ++row) {
            if (file.U32(page, file.RowStart(page, row) + 2) == definition) {
                return {page, file.RowStart(page, row)};
            }
        }
    }
    // Reached when no catalogue row names the definition. The exception fails the test instead of
    // letting a case run with no edit made.
    throw std::runtime_error("no catalogue row");
}

void SetCatalogueId(JetTestFile& file, std::size_t definition, std::uint32_t id) {
    const auto [page, start] = CatalogueRow(file, definition);
    // The rewritten Id makes the catalogue send the table to another page: one past the file, a
    // data page, or another table's definition.
    file.Put32(page, start + 2, id);
}

// The variable offsets of row 0 of the first province page, which ends in a 1-byte null mask,
// then the count of variable values, then their offsets, last first.
std::size_t VariableCountField(const JetTestFile& file) {
    // For example, if row 0 ends at offset 4000, the null mask is byte 3999 and the 2-byte count
    // starts at 3997. The first offset sits just before the count, at 3995.
    return file.RowEnd(FirstProvincePage(file), 0) - 1 - 2;
}

// Only the first 4 bytes of the old row are overwritten; the rest stay as they were. The flag
// tells the reader to treat those 4 bytes as a pointer.
void PointRowAt(JetTestFile& file, std::size_t page, unsigned row, std::uint32_t target) {
    file.Put32(page, file.RowStart(page, row), target);
    file.FlagRow(page, row, kOverflow);
}

std::uint32_t Pointer(std::size_t page, unsigned row) {
    // The row number sits in the low byte and the page above it. For example, page 5 row 2 gives
    // 0x502. A row above 255 cannot be named this way.
    return static_cast<std::uint32_t>(page << 8 | row);
}

void SetProvinceRows(JetTestFile& file, std::uint32_t rows) {
    file.Put32(Province(file), JetTestFile::kRowsField, rows);
}

// The row the pointers below all name: the first row of the last province page of data.db,
// marked as a moved row's new place.
std::uint32_t OneTarget(JetTestFile& file) {
    const std::size_t target = file.DataPages(Province(file)).back();
    // The target is flagged 0x8000, so the scan reaches it only through a pointer; every pointer
    // built from the returned value lands on this one row.
    file.FlagRow(target, 0, 0x8000);
    return Pointer(target, 0);
}

// A province page refilled with as many overflow rows as it holds, all pointing at `pointer`;
// their count.
std::uint32_t FillWithPointersToOneRow(JetTestFile& file, std::size_t page, std::uint32_t pointer) {
    // The pointer is stored as 4 little-endian bytes: 0x502 becomes {0x02, 0x05, 0x00, 0x00}.
    const std::vector<unsigned char> row = {
        static_cast<unsigned char>(pointer), static_cast<unsigned char>(pointer >> 8),
        static_cast<unsigned char>(pointer >> 16), static_cast<unsigned char>(pointer >> 24)};
    // Every row is the same 4-byte pointer, repeated as often as RowsThatFit allows, so the page
    // carries as many pointers to one target as it can.
    const std::vector<std::vector<unsigned char>> rows(JetTestFile::RowsThatFit(row.size()), row);
    file.FillPage(page, rows, kOverflow);
    return static_cast<std::uint32_t>(rows.size());
}

// The file padded to about 1.5 MB with province pages that point at one row each.
std::uint32_t PadWithPointerPages(JetTestFile& file) {
    const std::uint32_t target = OneTarget(file);
    // The count starts from the 484 rows the province table holds (the count the reasons below
    // expect) and adds the pointer rows of each refilled page. The raised-count case declares this
    // total.
    std::uint32_t rows = 484;
    // One province data page is appended and refilled per turn, until the file reaches 1536 × 1024
    // = 1,572,864 bytes.
    while (file.Bytes().size() < 1536 * 1024) {
        rows += FillWithPointersToOneRow(file, file.AppendDataPage(Province(file)), target);
    }
    return rows;
}

// The file padded to about 1.5 MB with province pages of the shortest rows a row of the table can
// be (its column count and null mask: every value Null), with the declared count raised to match:
// every row is sound, and takes 8 bytes of the file and four values once decoded.
void PadWithEmptyRows(JetTestFile& file) {
    // A 6-byte row. With its 2-byte slot in the row offset table, it takes the 8 bytes counted
    // above.
    const std::vector<unsigned char> empty = {0, 0, 2, 0, 0, 0};
    const std::vector<std::vector<unsigned char>> rows(JetTestFile::RowsThatFit(empty.size()),
                                                       empty);
    // The 484 rows already there plus every row appended, so the declared count is met exactly and
    // only the memory bound is being tested.
    std::uint32_t count = 484;
    while (file.Bytes().size() < 1536 * 1024) {
        file.FillPage(file.AppendDataPage(Province(file)), rows, 0);
        count += static_cast<std::uint32_t>(rows.size());
    }
    SetProvinceRows(file, count);
}

// A province page appended as the file's last page, holding row 2 of the first province page,
// which points to it, or `beyond` pages past it.
void MoveARowToTheLastPage(JetTestFile& file, unsigned beyond) {
    const std::size_t from = FirstProvincePage(file);
    // The appended page is the file's last page. The moved row keeps its bytes there, flagged
    // 0x8000 as a new place.
    const std::size_t last = file.AppendDataPage(Province(file));
    file.AppendRow(last, file.Row(from, 2), 0x8000);
    // With `beyond` 0 the pointer names the last page and must read. With 1 it names the first
    // page number past the file.
    PointRowAt(file, from, 2, Pointer(last + beyond, 0));
}

// One hostile file: a name for messages, an edit made to a fresh copy of data.db, and text that
// the refusal's reason must contain.
struct Hostile {
    const char* what;
    void (*apply)(JetTestFile& file);
    const char* failure;  // part of the reason the reader gives
};

// Each edit is applied to its own copy of data.db, so no two edits stack. The cases touch only the
// province and city tables, the catalogue on page 2, or the file's length.
const Hostile kHostile[] = {
    // Table definition page chains.
    {"a definition chain back to its first page",
     [](JetTestFile& file) { file.Put32(Province(file), 4, Province(file)); }, "returns to page"},
    {"a definition chain through two tables in a cycle",
     [](JetTestFile& file) {
         // The next-page field at offset 4 of each definition names the other table's definition,
         // so following the chain from either one comes back to its start.
         file.Put32(Province(file), 4, City(file));
         file.Put32(City(file), 4, Province(file));
     },
     "returns to page"},
    {"a definition chain past the file",
     [](JetTestFile& file) { file.Put32(Province(file), 4, kPastTheFile); }, "past the end"},
    {"a definition chain to the first page past the file",
     [](JetTestFile& file) {
         // PageCount is one past the last page, the smallest page number that is out of range.
         file.Put32(Province(file), 4, static_cast<std::uint32_t>(file.PageCount()));
     },
     "past the end"},
    {"a definition chain of forty pages",
     [](JetTestFile& file) {
         std::size_t last = Province(file);
         // Each new page gets type byte 0x02 at offset 0, the byte the catalogue case sets to 0x01
         // to make a data page. Every link therefore looks like a definition page, and only the
         // chain's length, 40 against the limit of 16 the reason names, is wrong.
         for (int i = 0; i < 40; ++i) {
             const std::size_t next = file.AppendPage();
             file.Put8(next, 0, 0x02);
             file.Put32(last, 4, static_cast<std::uint32_t>(next));
             last = next;
         }
     },
     "longer than 16 pages"},
    {"a definition chain into a data page",
     [](JetTestFile& file) { file.Put32(Province(file), 4, FirstProvincePage(file)); },
     "is not a table definition page"},
    // Table definition counts and names.
    {"a column count of 65,535",
     [](JetTestFile& file) { file.Put16(Province(file), JetTestFile::kColumnsField, 0xFFFF); },
     "65535 columns"},
    {"no columns", [](JetTestFile& file) { file.Put16(City(file), JetTestFile::kColumnsField, 0); },
     "0 columns"},
    {"more variable columns than columns",
     [](JetTestFile& file) { file.Put16(Province(file), JetTestFile::kVariableColumnsField, 9); },
     "more variable columns than columns"},
    {"an index count that puts the column entries past the definition",
     [](JetTestFile& file) {
         // A huge real index count moves the computed start of the column entries far past the end
         // of the definition page.
         file.Put32(Province(file), JetTestFile::kRealIndexesField, 0x7FFFFFFF);
     },
     "column entries run past its end"},
    {"a column name length past the definition",
     [](JetTestFile& file) {
         const std::size_t definition = Province(file);
         // The name lengths follow 12 bytes per real index and then four column entries. The
         // 16-bit value at this offset is the length of column 0's name.
         const std::size_t names = JetTestFile::kColumnEntries +
                                   12 * file.U32(definition, JetTestFile::kRealIndexesField) +
                                   4 * JetTestFile::kColumnEntrySize;
         file.Put16(definition, names, 0xFFFF);
     },
     "the name of column 0"},
    {"a row count far above the rows",
     [](JetTestFile& file) { file.Put32(Province(file), JetTestFile::kRowsField, 0x7FFFFFFF); },
     "table 'workcityprovince' declares 2,147,483,647 rows and holds 484"},
    {"a row count one above the rows", [](JetTestFile& file) { SetProvinceRows(file, 485); },
     "table 'workcityprovince' declares 485 rows and holds 484"},
    {"a row count one below the rows, the scan stopped at the row past it",
     [](JetTestFile& file) { SetProvinceRows(file, 483); },
     "table 'workcityprovince' declares 483 rows and holds more"},
    {"a row count of zero", [](JetTestFile& file) { SetProvinceRows(file, 0); },
     "declares 0 rows and holds more"},
    // Usage maps.
    {"a usage map row past the file",
     [](JetTestFile& file) {
         // The usage map field holds a row pointer: here, row 0 of page kPastTheFile.
         file.Put32(Province(file), JetTestFile::kUsageMapField, kPastTheFile << 8);
     },
     "past the end"},
    {"a usage map row that does not exist",
     [](JetTestFile& file) {
         const std::uint32_t map = file.U32(Province(file), JetTestFile::kUsageMapField);
         // The map's page is kept and its row byte replaced with 254, a row number that page does
         // not have.
         file.Put32(Province(file), JetTestFile::kUsageMapField, (map & ~0xFFu) | 0xFE);
     },
     "has no row 254"},
    {"a usage map marking a page past the file",
     [](JetTestFile& file) {
         const std::uint32_t map = file.U32(City(file), JetTestFile::kUsageMapField);
         // The map row holds the bitmap page number at its byte 1. The bitmap starts at byte 4 of
         // that page, with one bit per page.
         const std::size_t bitmapPage =
             file.U32(file.PointerPage(map), file.PointerRowStart(map) + 1);
         // Page 4000 is byte 4 + 500, bit 0. Writing 1 there also clears the byte's other seven
         // bits.
         file.Put8(bitmapPage, 4 + 4000 / 8, 1);
     },
     "marks page 4000, past the end"},
    {"a usage map marking the first page past the file",
     [](JetTestFile& file) {
         const std::uint32_t map = file.U32(City(file), JetTestFile::kUsageMapField);
         const std::size_t bitmapPage =
             file.U32(file.PointerPage(map), file.PointerRowStart(map) + 1);
         const std::size_t past = file.PageCount();
         // The bit for page PageCount is ORed in and the byte's other bits are kept. For example,
         // with 21 pages this sets byte 4 + 2, bit 5.
         file.Put8(bitmapPage, 4 + past / 8, file.U8(bitmapPage, 4 + past / 8) | 1u << (past % 8));
     },
     "past the end"},
    {"a usage map row on the first page past the file",
     [](JetTestFile& file) {
         // The pointer names row 0 of page PageCount, one past the last page.
         file.Put32(Province(file), JetTestFile::kUsageMapField,
                    static_cast<std::uint32_t>(file.PageCount() << 8));
     },
     "past the end"},
    {"a usage map naming a page that is no bitmap page",
     [](JetTestFile& file) {
         const std::uint32_t map = file.U32(City(file), JetTestFile::kUsageMapField);
         // The bitmap page number in the map row is replaced with the city definition page.
         file.Put32(file.PointerPage(map), file.PointerRowStart(map) + 1, City(file));
     },
     "which is not a bitmap page"},
    {"a usage map marking a page of another table",
     [](JetTestFile& file) {
         const std::size_t cityPage = file.DataPages(City(file)).front();
         const std::uint32_t map = file.U32(Province(file), JetTestFile::kUsageMapField);
         const std::size_t bitmapPage =
             file.U32(file.PointerPage(map), file.PointerRowStart(map) + 1);
         // The first city data page is marked in the province bitmap as well, so two tables claim
         // that one page.
         file.Put8(bitmapPage, 4 + cityPage / 8,
                   file.U8(bitmapPage, 4 + cityPage / 8) | 1u << (cityPage % 8));
     },
     "listed as data of two tables"},
    // Data pages and their row offset tables.
    {"a row count past the page",
     [](JetTestFile& file) {
         // 65535 slots of 2 bytes each cannot fit in the page.
         file.Put16(FirstProvincePage(file), JetTestFile::kRowCountField, 0xFFFF);
     },
     "65535 row offsets run past the page"},
    {"a row offset table that overlaps itself",
     [](JetTestFile& file) { file.Put16(FirstProvincePage(file), file.RowSlot(1), 16); },
     "overlaps the row offset table"},
    {"a row starting past the end of the page",
     [](JetTestFile& file) { file.Put16(FirstProvincePage(file), file.RowSlot(0), 0x1FFF); },
     "overlaps the row offset table"},
    {"a row starting after the row before it",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         // Slot 1 points 4 bytes into row 0. Each row must start below the row before it.
         file.Put16(page, file.RowSlot(1), file.RowStart(page, 0) + 4);
     },
     "overlaps the row offset table"},
    // Rows.
    {"a row's column count of 65,535",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         // A row's first 2 bytes are its column count. 65535 columns need a null mask larger than
         // the whole row.
         file.Put16(page, file.RowStart(page, 0), 0xFFFF);
     },
     "cannot hold the null mask of 65535 columns"},
    {"a variable value count past the row",
     [](JetTestFile& file) {
         // A count of 32767 calls for 65,534 bytes of offsets, far more than the row holds.
         file.Put16(FirstProvincePage(file), VariableCountField(file), 0x7FFF);
     },
     "cannot hold 32767 variable offsets"},
    {"a text length past the row",
     [](JetTestFile& file) {
         // The start of the first text: the offset next to the count.
         file.Put16(FirstProvincePage(file), VariableCountField(file) - 2, 0x0FFF);
     },
     "past the row's"},
    {"a text starting behind the one after it",
     [](JetTestFile& file) {
         // The start of the third text, before the start of the second.
         file.Put16(FirstProvincePage(file), VariableCountField(file) - 2 * 3, 2);
     },
     "before the one ahead of it"},
    // Overflow rows.
    {"an overflow row pointing past the file",
     [](JetTestFile& file) { PointRowAt(file, FirstProvincePage(file), 2, kPastTheFile << 8); },
     "past the end"},
    {"an overflow row pointing at the first page past the file",
     [](JetTestFile& file) { MoveARowToTheLastPage(file, 1); }, "past the end"},
    {"an overflow row pointing at a deleted row",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         // Row 3 is flagged 0xC000 before row 2 is pointed at it. The expected reason names row 2,
         // the row that points.
         file.FlagRow(page, 3, 0xC000);
         PointRowAt(file, page, 2, Pointer(page, 3));
     },
     "overflow row 2 of data page"},
    {"an overflow row pointing at a row stored in its place, which the scan reads too",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         // Row 5 keeps its flags, so the scan reads it in place and then again through row 2's
         // pointer.
         PointRowAt(file, page, 2, Pointer(page, 5));
     },
     "row 5 of data page"},
    {"two overflow rows pointing at one row",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         file.FlagRow(page, 5, 0x8000);
         PointRowAt(file, page, 2, Pointer(page, 5));
         PointRowAt(file, page, 3, Pointer(page, 5));
         // Rows 2 and 3 now both lead to row 5, which no longer counts on its own, so 483 matches
         // what the pointers yield. That leaves the second reach as the only fault.
         SetProvinceRows(file, 483);
     },
     "is reached a second time"},
    {"a province page of overflow rows all pointing at one row",
     [](JetTestFile& file) {
         // The first province page's rows are replaced by pointers, so 484 no longer matches. The
         // test still expects the second reach to be the reason given.
         FillWithPointersToOneRow(file, FirstProvincePage(file), OneTarget(file));
     },
     "is reached a second time"},
    {"the same, with the declared row count raised to match",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         const std::uint32_t before = file.RowCount(page);
         // 484 minus the rows the page held, plus the pointers written. For example, replacing 20
         // rows with 300 pointers declares 764.
         SetProvinceRows(file,
                         484 - before + FillWithPointersToOneRow(file, page, OneTarget(file)));
     },
     "is reached a second time"},
    {"the file padded to 1.5 MB with pages of such pointers",
     [](JetTestFile& file) { PadWithPointerPages(file); }, "is reached a second time"},
    {"the same, with the declared row count raised to match",
     [](JetTestFile& file) { SetProvinceRows(file, PadWithPointerPages(file)); },
     "is reached a second time"},
    {"an overflow row pointing at itself",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         // A pointer to row 2 of its own page, the same value Pointer(page, 2) gives.
         PointRowAt(file, page, 2, static_cast<std::uint32_t>(page << 8 | 2));
     },
     "points to another overflow row"},
    {"two overflow rows pointing at each other",
     [](JetTestFile& file) {
         const std::size_t page = FirstProvincePage(file);
         PointRowAt(file, page, 2, static_cast<std::uint32_t>(page << 8 | 3));
         // Each of rows 2 and 3 names the other, so each pointer leads to another overflow row.
         PointRowAt(file, page, 3, static_cast<std::uint32_t>(page << 8 | 2));
     },
     "points to another overflow row"},
    {"an overflow row pointing into another table",
     [](JetTestFile& file) {
         const std::size_t cityPage = file.DataPages(City(file)).front();
         // Row 0 of the first city data page.
         PointRowAt(file, FirstProvincePage(file), 2, static_cast<std::uint32_t>(cityPage << 8));
     },
     "is not one of the table on page"},
    {"an overflow row shorter than a pointer",
     [](JetTestFile& file) {
         // Row 0 now starts at 4094, with the overflow flag ORed into its slot. That leaves 2
         // bytes to the end of a 4096-byte page, short of a 4-byte pointer.
         file.Put16(FirstProvincePage(file), file.RowSlot(0), (4096 - 2) | kOverflow);
     },
     "shorter than a row pointer"},
    // The catalogue.
    {"the catalogue's definition page turned into a data page",
     [](JetTestFile& file) { file.Put8(2, 0, 0x01); }, "is not a table definition page"},
    {"the catalogue's usage map past the file",
     [](JetTestFile& file) { file.Put32(2, JetTestFile::kUsageMapField, kPastTheFile << 8); },
     "past the end"},
    {"a table whose definition page lies past the file",
     [](JetTestFile& file) { SetCatalogueId(file, Province(file), 0x00FFFFFF); }, "past the end"},
    {"a table whose definition page is a data page",
     [](JetTestFile& file) {
         // The province's catalogue Id is set to its own first data page.
         SetCatalogueId(file, Province(file), static_cast<std::uint32_t>(FirstProvincePage(file)));
     },
     "is not a table definition page"},
    {"two tables on one definition",
     [](JetTestFile& file) { SetCatalogueId(file, Province(file), City(file)); },
     "listed as data of two tables"},
    {"a file cut after ten pages", [](JetTestFile& file) { file.Bytes().resize(10 * 4096); },
     "past the end"},
};

// The sound side of each edge the refusals above stand on: a row moved to the file's last page,
// a declared row count met exactly, the most rows a file can hold. Each reads, within the bound.
TEST(JetHostileFiles, TheSoundSideOfEachEdgeReads) {
    // Loaded once and copied for each case, so no case sees another case's edit.
    const JetTestFile original = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    const struct {
        const char* what;
        void (*apply)(JetTestFile& file);
    } cases[] = {
        {"a row moved to the last page", [](JetTestFile& file) { MoveARowToTheLastPage(file, 0); }},
        {"484 rows declared", [](JetTestFile& file) { SetProvinceRows(file, 484); }},
        {"the file padded to 1.5 MB with sound rows that hold no value, declared",
         PadWithEmptyRows},
    };
    for (const auto& c : cases) {
        JetTestFile file = original;
        c.apply(file);
        const BoundedRead outcome = ReadJetBounded(c.what, file.Bytes());
        EXPECT_TRUE(outcome.read) << c.what << ": " << outcome.failure;
        // The bound is computed from the edited file's size, which the padded case raises to about
        // 1.5 MB.
        EXPECT_LT(outcome.peakBytes, MemoryBound(file.Bytes().size())) << c.what;
    }
}

// The reader alone, the file not counted; then the region database opened from the file, all it
// takes counted, SQLite's part too.
TEST(JetHostileFiles, EndInTheRefusalInBoundedTimeAndMemory) {
    const JetTestFile original = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    // The unedited file must read within the bound; otherwise any refusal below could come from
    // the file itself rather than from its edit.
    const BoundedRead sound = ReadJetBounded("data.db", original.Bytes());
    ASSERT_TRUE(sound.read) << sound.failure;
    EXPECT_LT(sound.peakBytes, MemoryBound(original.Bytes().size()));

    // One directory for the whole run. Every case saves to the same hostile.db, overwriting the
    // file of the case before.
    testing_support::TempDirectory dir;
    for (const Hostile& hostile : kHostile) {
        JetTestFile file = original;
        hostile.apply(file);
        // The reader alone works on the bytes in memory, so the file's own size is not part of its
        // peak.
        const BoundedRead outcome = ReadJetBounded(hostile.what, file.Bytes());
        EXPECT_FALSE(outcome.read) << hostile.what;
        // The reason only has to contain the case's text, not equal it.
        EXPECT_NE(outcome.failure.find(hostile.failure), std::string::npos)
            << hostile.what << ": " << outcome.failure;
        EXPECT_LT(outcome.peakBytes, MemoryBound(file.Bytes().size())) << hostile.what;

        const std::string path = (dir.path() / "hostile.db").string();
        file.Save(path);
        // Opened from disk as the program would open it. The same reason must reach this caller,
        // and the peak now includes SQLite's memory too.
        const BoundedRead opened = OpenRegionDatabaseBounded(hostile.what, path);
        EXPECT_FALSE(opened.read) << hostile.what;
        EXPECT_NE(opened.failure.find(hostile.failure), std::string::npos)
            << hostile.what << ": " << opened.failure;
        // The bound is the same one the reader alone had to meet, computed from the same edited
        // file.
        EXPECT_LT(opened.peakBytes, MemoryBound(file.Bytes().size())) << hostile.what;
    }
}

}  // namespace
}  // namespace miyoutong
