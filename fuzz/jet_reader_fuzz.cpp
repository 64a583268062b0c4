// libFuzzer target: the Jet 4 reader on any bytes: the header's format, the catalogue, then every
// user table, alone (each row decoded again from its place) and all together. Whatever the file
// holds, the reader returns without reading outside the input, every row read decodes to a value
// for each column, and what it allocates meanwhile stays within twice the input's size and a
// mebibyte (the target stops with a message when it does not).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "regions/jet/jet_reader.h"
#include "tests/support/counted_allocations.h"

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "jet_reader_fuzz: broken invariant: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miyoutong;
    const std::size_t before = testing_support::StartAllocationPeak();
    {
        JetReader reader;
        if (reader.Open(std::span<const unsigned char>(data, size))) {
            for (const std::string& name : reader.TableNames()) {
                if (const std::optional<JetTable> table = reader.ReadTable(name)) {
                    for (const std::vector<JetValue>& row : table->rows) {
                        Check(row.size() == table->columns.size(), "a value for every column");
                    }
                }
            }
            reader.ReadTables();
        }
    }
    const std::size_t peak = testing_support::AllocationPeak() - before;
    const std::size_t bound = 2 * size + 1024 * 1024;
    if (peak > bound) {
        std::fprintf(stderr, "the read of %zu bytes took %zu bytes of memory, above %zu\n", size,
                     peak, bound);
        std::abort();
    }
    return 0;
}
