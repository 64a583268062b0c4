// Region databases larger than data.db and sound in every part, as one with county-level lists
// would be: each is read whole and opened as the program opens it, every row in SQLite, within the
// memory bound that holds for any file (twice its size and a mebibyte), counted from before the
// file is read. That the rows read are the rows the file holds, regions_jet_oracle_test checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/catalogue/record_set.h"
#include "regions/catalogue/region_catalogue.h"
#include "regions/catalogue/region_database.h"
#include "support/bounded_region_read.h"
#include "support/grown_region_file.h"
#include "support/jet_test_file.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::BoundedRead;
using testing_support::GrowRegionTables;
using testing_support::JetTestFile;
using testing_support::MemoryBound;

struct SoundFile {
    std::string what;
    JetTestFile file;
};

std::vector<SoundFile> SoundFiles() {
    const JetTestFile dataDb = JetTestFile::Load(MIYOUTONG_REGION_DATABASE);
    std::vector<SoundFile> files = {{"data.db", dataDb}};
    for (const std::size_t rows : {2000, 20000, 100000}) {
        files.push_back({std::to_string(rows) + " region rows", GrowRegionTables(dataDb, rows)});
    }
    return files;
}

// The number a one-row query counts, read from the open database.
std::string CountOf(RegionDatabase& database, const std::string& table) {
    RecordSet count;
    count.Bind(database);
    count.Open("select count(*) as rows from " + table);
    return count.FieldText("rows");
}

TEST(JetSoundFiles, ReadWholeWithinTheMemoryBound) {
    testing_support::TempDirectory dir;
    for (const SoundFile& sound : SoundFiles()) {
        const std::size_t bytes = sound.file.Bytes().size();
        const std::string declared =
            std::to_string(sound.file.U32(sound.file.DefinitionPage(4), JetTestFile::kRowsField));

        const BoundedRead read = testing_support::ReadJetBounded(sound.what, sound.file.Bytes());
        EXPECT_TRUE(read.read) << sound.what << ": " << read.failure;
        EXPECT_LT(read.peakBytes, MemoryBound(bytes)) << sound.what;

        const std::string path = (dir.path() / "sound.db").string();
        sound.file.Save(path);
        const BoundedRead opened = testing_support::OpenRegionDatabaseBounded(sound.what, path);
        EXPECT_TRUE(opened.read) << sound.what << ": " << opened.failure;
        EXPECT_LT(opened.peakBytes, MemoryBound(bytes)) << sound.what;
        // The figures, for the XML report (--gtest_output=xml).
        RecordProperty(sound.what + ": file, reader, open, bound",
                       std::to_string(bytes) + " " + std::to_string(read.peakBytes) + " " +
                           std::to_string(opened.peakBytes) + " " +
                           std::to_string(MemoryBound(bytes)));

        RegionDatabase database;
        ASSERT_TRUE(database.Open(path, std::string(kRegionDatabasePassword))) << sound.what;
        EXPECT_EQ(CountOf(database, "workcitycity"), "35") << sound.what;
        EXPECT_EQ(CountOf(database, "workcityprovince"), declared) << sound.what;
    }
}

}  // namespace
}  // namespace miyoutong
