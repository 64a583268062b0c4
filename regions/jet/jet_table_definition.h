#pragma once

// A table definition of a Jet 4 file: its row count, usage map and columns, read from its
// definition page and the pages chained to it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regions/jet/jet_file.h"

namespace miyoutong {

struct JetColumnDefinition {
    std::string name;  // UTF-8
    unsigned char type = 0;
    unsigned number = 0;         // its bit in a row's null mask; columns are listed by it
    unsigned variableIndex = 0;  // its entry in a row's variable offsets, for a variable column
    unsigned fixedOffset = 0;    // its place after a row's column count, for a fixed column
    unsigned fixedOrdinal = 0;   // fixed columns before it; a row may hold only the first ones
    bool fixedLength = false;
};

struct JetTableDefinition {
    std::uint32_t page = 0;
    std::uint32_t rowCount = 0;
    unsigned variableColumnCount = 0;
    std::uint32_t usageMap = 0;                // row pointer
    std::vector<JetColumnDefinition> columns;  // by number
};

// The definition whose first page is `page`; nothing, noting why, when a page of its chain is
// missing or of another type, the chain is longer than any table needs or runs in a cycle, or its
// counts, entries or names do not fit in it or break Jet's limits.
std::optional<JetTableDefinition> ReadJetTableDefinition(JetFile& file, std::uint32_t page);

}  // namespace miyoutong
