// libFuzzer target: the Jet 4 reader on any bytes: the header's format, the catalogue, then every
// user table, alone and all together. Whatever the file holds, the reader returns without reading
// outside the input, and what it allocates meanwhile stays within twice the input's size and a
// mebibyte (the target stops with a message when it does not).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "regions/jet/jet_reader.h"
#include "tests/support/counted_allocations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miyoutong;
    const std::size_t before = testing_support::StartAllocationPeak();
    {
        JetReader reader;
        if (reader.Open(std::span<const unsigned char>(data, size))) {
            for (const std::string& name : reader.TableNames()) {
                reader.ReadTable(name);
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
