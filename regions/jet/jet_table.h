#pragma once

// A table as read from a Jet file, before it is loaded into SQLite. Names and texts are UTF-8. Its
// rows are read from the file when they are used: the file must outlive the table.

#include <cstddef>
#include <string>
#include <vector>

#include "regions/jet/jet_rows.h"
#include "regions/jet/jet_value.h"

namespace miyoutong {

// Limits above any region database (data.db holds 519 regions in 152 KB, one with county-level
// lists 100,000 in 4.4 MB) that keep a hostile file from taking the program's memory.
inline constexpr std::size_t kJetMaximumFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kJetMaximumColumns = 255;  // Jet's own limit
inline constexpr std::size_t kJetMaximumTables = 256;

struct JetColumn {
    std::string name;
    JetColumnType type = JetColumnType::Undecoded;
    unsigned char jetType = 0;  // the column type byte of the table definition
};

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    JetRows rows;  // in stored order; one value per column
};

// The Jet type of a column the reader does not decode, in words ("Memo", "Date/Time", "type 0x13").
std::string JetTypeName(unsigned char jetType);

// Why the value of `column` cannot be had, for a caller that asks for it: "column 'note' of table
// 'x' is a Memo column, which the reader does not decode".
std::string JetUndecodedReason(const JetTable& table, const JetColumn& column);

}  // namespace miyoutong
