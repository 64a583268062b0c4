/*
 * Runs a read of a region file on a thread of its own through RunBounded. RunBounded starts a new
 * allocation peak, records how far the read's allocations rise above the bytes live before it, and
 * ends the whole test program if the read outlasts its time bound. ReadJetBounded reads every
 * table of an in-memory file with JetReader. OpenRegionDatabaseBounded opens a file with
 * RegionDatabase and the program's password, once it has checked that SQLite's allocations are
 * counted.
 */
#include "support/bounded_region_read.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

#include "regions/catalogue/region_catalogue.h"
#include "regions/catalogue/region_database.h"
#include "regions/jet/jet_reader.h"
#include "support/counted_allocations.h"
#include "support/counted_sqlite_allocations.h"
#include "support/sanitizer_slowdown.h"

namespace miyoutong::testing_support {

namespace {

// Runs `read` on a thread of its own and counts its peak.
BoundedRead RunBounded(const std::string& what, const std::function<BoundedRead()>& read) {
    // std::launch::async forces a new thread, so the wait below can time out while the read is
    // still running; capturing read by reference holds because this function returns only after
    // get() or not at all.
    std::future<BoundedRead> outcome = std::async(std::launch::async, [&read] {
        const std::size_t before = StartAllocationPeak();
        BoundedRead result = read();
        result.peakBytes = AllocationPeak() - before;
        return result;
    });
    const auto bound = std::chrono::seconds(10 * kSanitizerSlowdown);
    if (outcome.wait_for(bound) != std::future_status::ready) {
        std::fprintf(stderr, "%s: the read did not end within %lld s\n", what.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        // _Exit skips destructors: the future's own destructor would otherwise block waiting for
        // the stuck thread.
        std::_Exit(1);
    }
    return outcome.get();
}

}  // namespace

BoundedRead ReadJetBounded(const std::string& what, const std::vector<unsigned char>& file) {
    return RunBounded(what, [&file] {
        BoundedRead result;
        JetReader reader;
        result.read = reader.Open(file) && reader.ReadTables().refused.empty();
        result.failure = reader.Failure();
        return result;
    });
}

BoundedRead OpenRegionDatabaseBounded(const std::string& what, const std::string& path) {
    if (!SqliteAllocationsCounted()) {
        // Uncounted, the peak would miss SQLite's tables, so the read is reported as failed with a
        // peak of 0 rather than run.
        return {false, "SQLite's allocations are not counted", 0};
    }
    return RunBounded(what, [&path] {
        BoundedRead result;
        RegionDatabase database;
        result.read = database.Open(path, std::string(kRegionDatabasePassword));
        result.failure = database.Failure();
        return result;
    });
}

}  // namespace miyoutong::testing_support
