#pragma once

// Reads the user tables of a Jet 4 (Access 2000-2003) file held in memory: the system catalogue,
// then a table's definition and its rows. Every offset and count taken from the file is checked
// against the page and the file before it is used, every page chain is bounded, no page is read
// twice for rows and no row twice, a table's rows stop at the count it declares, and the rows kept
// stay within the file's size and kJetRowBytesBeyondFile; so a damaged or hostile file ends in a
// refusal, in time linear in its size and memory within twice its size and a mebibyte.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "regions/jet/jet_catalogue.h"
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
    // outlive the reader. False, with Failure() saying why, when it is no Jet 4 file or the
    // catalogue is damaged.
    bool Open(std::span<const unsigned char> file);

    // The user tables' names, in catalogue order.
    std::vector<std::string> TableNames() const;

    // The user table named `name` (exactly), its columns by column number, its rows in stored
    // order. Nothing, with Failure() saying why, when there is no such table, it is damaged, or
    // its rows would pass the limits of jet_table.h.
    std::optional<JetTable> ReadTable(const std::string& name);

    // Every user table, or those named in `names` that the file has, in catalogue order, within
    // one set of limits, no page or row read for two of them. A table that cannot be read is
    // refused on its own; the others are read all the same. Failure() names the first refusal.
    JetTables ReadTables();
    JetTables ReadTables(const std::vector<std::string>& names);

    const std::string& Failure() const { return failure_; }

private:
    struct Limits;

    bool Read(const JetCatalogueTable& entry, Limits& limits, JetTable& table);
    bool ReadRow(const JetTableDefinition& definition, JetBytes bytes, Limits& limits,
                 JetTable& table);
    // Each read starts afresh; false when no file is open.
    bool StartRead();

    std::span<const unsigned char> bytes_;
    std::optional<JetFile> file_;
    std::vector<JetCatalogueTable> tables_;
    std::string failure_;
};

}  // namespace miyoutong
