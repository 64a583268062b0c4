#pragma once

// A region database file read as the program reads it, in bounded time, with the memory it took
// counted (counted_allocations.h, counted_sqlite_allocations.h: link both .cpp files).

#include <cstddef>
#include <string>
#include <vector>

namespace miyoutong::testing_support {

struct BoundedRead {
    bool read = false;
    std::string failure;
    std::size_t peakBytes = 0;  // the most bytes allocated at once, above those allocated before
};

// Every table of `file` read with the Jet reader, the file itself not counted. `what` names the
// file when the read does not end within 10 s (more under a sanitizer): then the test program
// ends, since the read cannot be stopped.
BoundedRead ReadJetBounded(const std::string& what, const std::vector<unsigned char>& file);

// The region database at `path` opened as the program opens it (RegionDatabase::Open, with the
// program's password), counting all it takes: the file's bytes, the reader, the SQLite tables.
BoundedRead OpenRegionDatabaseBounded(const std::string& what, const std::string& path);

// What a read of a file of `fileBytes` may take: twice the file and a mebibyte.
inline std::size_t MemoryBound(std::size_t fileBytes) {
    return 2 * fileBytes + 1024 * 1024;
}

}  // namespace miyoutong::testing_support
