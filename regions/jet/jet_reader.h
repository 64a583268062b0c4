#pragma once

// Reads the user tables of a Jet 4 (Access 2000-2003) file held in memory: the system catalogue,
// then a table's definition and its rows. Every offset and count taken from the file is checked
// against the page and the file before it is used, every page chain is bounded, no page is read
// twice for rows and no row twice, and a table's rows stop at the count it declares; so a damaged
// or hostile file ends in a refusal in time linear in its size. Rows are kept as their places in
// the file (jet_rows.h), which take no more memory than the file: a read stays within twice the
// file's size and a mebibyte whatever the file holds, and no sound file is refused for the memory
// its rows would take.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "regions/jet/jet_catalogue.h"
#include "regions/jet/jet_data_page.h"
#include "regions/jet/jet_file.h"
#include "regions/jet/jet_table.h"
#include "regions/jet/jet_table_definition.h"

namespace miyoutong {

// A table the reader could not read, and why, in words for the user.
struct JetRefusal {
    std::string table;
    std::string reason;  // "table 'x' declares 12 rows and holds more"
};

struct JetTables {
    std::vector<JetTable> read;       // in catalogue order
    std::vector<JetRefusal> refused;  // in catalogue order
};

class JetReader {
public:
    // Checks the header's format (not its password) and reads the catalogue of `file`, which must
    // outlive the reader and every table read from it, unchanged. False, with Failure() saying why,
    // when it is no Jet 4 file, is larger than kJetMaximumFileBytes or its catalogue is damaged.
    bool Open(std::span<const unsigned char> file);

    // The user tables' names, in catalogue order.
    std::vector<std::string> TableNames() const;

    // The user table named `name` (exactly), its columns by column number, its rows in stored
    // order. Nothing, with Failure() saying why, when there is no such table or it is damaged.
    std::optional<JetTable> ReadTable(const std::string& name);

    // Every user table, or those named in `names` that the file has, in catalogue order, no page or
    // row read for two of them. A table that cannot be read is refused on its own; the others are
    // read all the same. Failure() names the first refusal.
    JetTables ReadTables();
    JetTables ReadTables(const std::vector<std::string>& names);

    const std::string& Failure() const { return failure_; }

private:
    // The most rows the open file can hold, whatever its pages are.
    std::size_t RowsTheFileHolds() const;
    // `rowsLeft`: the rows the file can hold that the tables read before did not take.
    bool Read(const JetCatalogueTable& entry, std::size_t& rowsLeft, JetTable& table);
    bool ReadRow(const JetTableDefinition& definition, const JetDataPage::Row& row,
                 JetTable& table);
    // Each read starts afresh; false when no file is open.
    bool StartRead();

    std::span<const unsigned char> bytes_;
    std::optional<JetFile> file_;
    std::vector<JetCatalogueTable> tables_;
    std::string failure_;
};

}  // namespace miyoutong
