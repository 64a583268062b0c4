// The region database refuses the special files only POSIX systems have: a device that reads
// without end and a FIFO nobody writes to.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/paths.h"
#include "regions/catalogue/region_catalogue.h"
#include "regions/catalogue/region_database.h"
#include "support/temp_directory.h"

namespace miyoutong {
namespace {

TEST(RegionDatabasePosix, RefusesDevicesAndFifos) {
    const std::string password(kRegionDatabasePassword);
    RegionDatabase db;
    EXPECT_FALSE(db.Open("/dev/zero", password));
    testing_support::TempDirectory dir;
    const auto fifo = dir.path() / "fifo.db";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(db.Open(Utf8Path(fifo), password));
}

}  // namespace
}  // namespace miyoutong
