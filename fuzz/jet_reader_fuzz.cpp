// libFuzzer target: the Jet 4 reader on any bytes, its header unchecked: the catalogue, then every
// user table. Whatever the file holds, the reader returns, within its limits, without reading
// outside the input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "regions/jet/jet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miyoutong;
    JetReader reader;
    if (reader.Open(std::span<const unsigned char>(data, size))) {
        for (const std::string& name : reader.TableNames()) {
            reader.ReadTable(name);
        }
        reader.ReadTables();
    }
    return 0;
}
