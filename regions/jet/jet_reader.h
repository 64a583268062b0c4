#pragma once

// Reads the user tables of a Jet 4 (Access 2000-2003) file held in memory: the system catalogue,
// then a table's definition and its rows. Every offset and count taken from the file is checked
// against the page and the file before it is used, every page chain is bounded, and no page is
// read twice for rows, so a damaged or hostile file ends in a failure, in time bounded by its size.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "regions/jet/jet_catalogue.h"
#include "regions/jet/jet_file.h"
#include "regions/jet/jet_table.h"
#include "regions/jet/jet_table_definition.h"

namespace miyoutong {

class JetReader {
public:
    // Reads the catalogue of `file`, which must outlive the reader. The header is not looked at
    // (ReadJetHeader checks it). False, with Failure() saying why, when the catalogue is damaged.
    bool Open(std::span<const unsigned char> file);

    // The user tables' names, in catalogue order.
    std::vector<std::string> TableNames() const;

    // The user table named `name` (exactly), its columns by column number, its rows in stored
    // order. Nothing, with Failure() saying why, when there is no such table, it is damaged, has
    // a memo or OLE column, or holds more than the limits of jet_table.h.
    std::optional<JetTable> ReadTable(const std::string& name);

    // Every user table, in catalogue order, within one set of limits.
    std::optional<std::vector<JetTable>> ReadTables();

    const std::string& Failure() const { return failure_; }

private:
    struct Limits;

    bool Read(const JetCatalogueTable& entry, Limits& limits, JetTable& table);
    bool ReadRow(const JetTableDefinition& definition, JetBytes bytes, Limits& limits,
                 JetTable& table);
    // Each read starts afresh; false when no file is open.
    bool StartRead();

    std::optional<JetFile> file_;
    std::vector<JetCatalogueTable> tables_;
    std::string failure_;
};

}  // namespace miyoutong
