#include "regions/jet/jet_reader.h"

#include <algorithm>

#include "regions/jet/jet_header.h"
#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_row.h"
#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_table_scan.h"

namespace miyoutong {

namespace {

// The most rows a page can hold: each takes a row offset and at least the 2 bytes of its column
// count.
constexpr std::size_t kMostRowsOnAPage = (kJetPageSize - jet::kDataPageRowTableOffset) / 4;

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

}  // namespace

std::string JetTypeName(unsigned char jetType) {
    switch (jetType) {
        case jet::kCurrency:
            return "Currency";
        case jet::kDateTime:
            return "Date/Time";
        case jet::kBinary:
            return "Binary";
        case jet::kOle:
            return "OLE Object";
        case jet::kMemo:
            return "Memo";
        case jet::kGuid:
            return "Replication ID (GUID)";
        case jet::kNumeric:
            return "Decimal";
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            return std::string("type 0x") + kHex[jetType >> 4] + kHex[jetType & 0xF];
        }
    }
}

std::string JetUndecodedReason(const JetTable& table, const JetColumn& column) {
    return "column " + Quoted(column.name) + " of table " + Quoted(table.name) + " is a " +
           JetTypeName(column.jetType) + " column, whose values this program does not read";
}

bool JetReader::Open(std::span<const unsigned char> file) {
    bytes_ = file;
    file_.reset();
    tables_.clear();
    failure_.clear();
    if (file.size() > kJetMaximumFileBytes) {
        failure_ = "it is larger than 16 MiB, far larger than any region database";
        return false;
    }
    std::string format;
    if (!ReadJetHeader(file, &format)) {
        failure_ = format;
        return false;
    }
    file_.emplace(file);
    std::optional<std::vector<JetCatalogueTable>> tables = ReadJetCatalogue(*file_);
    if (!tables) {
        failure_ = "its list of tables is damaged: " + file_->Failure();
        file_.reset();
        return false;
    }
    tables_ = std::move(*tables);
    return true;
}

std::vector<std::string> JetReader::TableNames() const {
    std::vector<std::string> names;
    for (const JetCatalogueTable& table : tables_) {
        names.push_back(table.name);
    }
    return names;
}

bool JetReader::StartRead() {
    failure_.clear();
    if (!file_) {
        failure_ = "no file open";
        return false;
    }
    file_->ClearFailure();
    file_->ForgetPagesRead();
    return true;
}

std::optional<JetTable> JetReader::ReadTable(const std::string& name) {
    if (!StartRead()) {
        return std::nullopt;
    }
    for (const JetCatalogueTable& entry : tables_) {
        if (entry.name == name) {
            std::size_t rowsLeft = RowsTheFileHolds();
            JetTable table;
            return Read(entry, rowsLeft, table) ? std::optional(std::move(table)) : std::nullopt;
        }
    }
    failure_ = "it has no table " + Quoted(name);
    return std::nullopt;
}

JetTables JetReader::ReadTables() {
    return ReadTables(TableNames());
}

JetTables JetReader::ReadTables(const std::vector<std::string>& names) {
    JetTables tables;
    if (!StartRead()) {
        return tables;
    }
    std::size_t rowsLeft = RowsTheFileHolds();
    for (const JetCatalogueTable& entry : tables_) {
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) {
            continue;
        }
        JetTable table;
        if (Read(entry, rowsLeft, table)) {
            tables.read.push_back(std::move(table));
        } else {
            tables.refused.push_back({entry.name, file_->Failure()});
        }
        file_->ClearFailure();
    }
    failure_ = tables.refused.empty() ? std::string() : tables.refused.front().reason;
    return tables;
}

std::size_t JetReader::RowsTheFileHolds() const {
    return std::size_t{file_->PageCount()} * kMostRowsOnAPage;
}

bool JetReader::Read(const JetCatalogueTable& entry, std::size_t& rowsLeft, JetTable& table) {
    JetFile& file = *file_;
    table.name = entry.name;
    const std::optional<JetTableDefinition> definition =
        ReadJetTableDefinition(file, entry.definitionPage);
    if (definition) {
        for (const JetColumnDefinition& column : definition->columns) {
            table.columns.push_back({column.name, JetValueType(column.type), column.type});
        }
        table.rows = JetRows(bytes_, *definition);
        // A table that holds the rows it declares takes just their room. The rows of one read are
        // distinct rows of the file, so a count declared above what is left cannot be met.
        table.rows.Reserve(std::min<std::size_t>(definition->rowCount, rowsLeft));
    }
    if (definition &&
        ScanJetTable(
            file, *definition,
            [&](const JetDataPage::Row& row) { return ReadRow(*definition, row, table); }) &&
        table.rows.size() != definition->rowCount) {
        file.Fail("table " + Quoted(entry.name) + " declares " + JetCount(definition->rowCount) +
                  " rows and holds " + JetCount(table.rows.size()));
    }
    if (file.Failed()) {
        const std::string named = "table " + Quoted(entry.name);
        std::string reason = file.Failure();
        if (reason.compare(0, named.size() + 1, named + " ") != 0) {
            reason = named + ": " + reason;
        }
        file.ClearFailure();
        file.Fail(reason);
        failure_ = reason;
        table.rows.Clear();
        return false;
    }
    rowsLeft -= std::min(rowsLeft, table.rows.size());
    return true;
}

// A row past the declared count ends the scan at once: a table never holds more rows than it says.
// Each row is checked here as decoding it checks it, so that a damaged value refuses the table now
// rather than when the row is used; only its place is kept.
bool JetReader::ReadRow(const JetTableDefinition& definition, const JetDataPage::Row& row,
                        JetTable& table) {
    JetFile& file = *file_;
    if (table.rows.size() >= definition.rowCount) {
        return file.Fail("table " + Quoted(table.name) + " declares " +
                         JetCount(definition.rowCount) + " rows and holds more");
    }
    if (!JetRowChecks(file, definition, row.bytes)) {
        return false;
    }
    table.rows.Add(row.page, row.index);
    return true;
}

}  // namespace miyoutong
