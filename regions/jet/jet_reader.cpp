#include "regions/jet/jet_reader.h"

#include <algorithm>

#include "regions/jet/jet_header.h"
#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_row.h"
#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_table_scan.h"

namespace miyoutong {

namespace {

// What a kept row costs: its values, their texts beyond the short ones a string holds in itself,
// and its share of the table's row vector, which may hold thrice its size while it grows.
std::size_t RowBytes(const std::vector<JetValue>& values) {
    std::size_t bytes = 3 * sizeof values + values.capacity() * sizeof(JetValue);
    for (const JetValue& value : values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            bytes += text->capacity() + 1;
        }
    }
    return bytes;
}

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

// What one read may still take; each read starts with the limits of jet_table.h.
struct JetReader::Limits {
    std::size_t rowBytes = 0;
};

bool JetReader::Open(std::span<const unsigned char> file) {
    bytes_ = file;
    file_.reset();
    tables_.clear();
    failure_.clear();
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
            Limits limits{bytes_.size() + kJetRowBytesBeyondFile};
            JetTable table;
            return Read(entry, limits, table) ? std::optional(std::move(table)) : std::nullopt;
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
    Limits limits{bytes_.size() + kJetRowBytesBeyondFile};
    for (const JetCatalogueTable& entry : tables_) {
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) {
            continue;
        }
        JetTable table;
        if (Read(entry, limits, table)) {
            tables.read.push_back(std::move(table));
        } else {
            tables.refused.push_back({entry.name, file_->Failure()});
        }
        file_->ClearFailure();
    }
    failure_ = tables.refused.empty() ? std::string() : tables.refused.front().reason;
    return tables;
}

bool JetReader::Read(const JetCatalogueTable& entry, Limits& limits, JetTable& table) {
    JetFile& file = *file_;
    table.name = entry.name;
    const std::optional<JetTableDefinition> definition =
        ReadJetTableDefinition(file, entry.definitionPage);
    for (std::size_t i = 0; definition && i < definition->columns.size(); ++i) {
        const JetColumnDefinition& column = definition->columns[i];
        table.columns.push_back({column.name, JetValueType(column.type), column.type});
    }
    if (definition &&
        ScanJetTable(file, *definition,
                     [&](JetBytes bytes) { return ReadRow(*definition, bytes, limits, table); }) &&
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
        table.rows.clear();
        return false;
    }
    return true;
}

// A row past the declared count ends the scan at once: a table never holds more rows than it says.
bool JetReader::ReadRow(const JetTableDefinition& definition, JetBytes bytes, Limits& limits,
                        JetTable& table) {
    JetFile& file = *file_;
    if (table.rows.size() >= definition.rowCount) {
        return file.Fail("table " + Quoted(table.name) + " declares " +
                         JetCount(definition.rowCount) + " rows and holds more");
    }
    const std::optional<JetRow> row = JetRow::Open(file, definition, bytes);
    if (!row) {
        return false;
    }
    std::vector<JetValue> values;
    values.reserve(definition.columns.size());
    for (const JetColumnDefinition& column : definition.columns) {
        std::optional<JetValue> value = row->Value(file, column);
        if (!value) {
            return false;
        }
        values.push_back(std::move(*value));
    }
    const std::size_t cost = RowBytes(values);
    if (cost > limits.rowBytes) {
        return file.Fail("its rows take more than " +
                         JetCount(bytes_.size() + kJetRowBytesBeyondFile) +
                         " bytes of memory, more than a file of this size can hold");
    }
    limits.rowBytes -= cost;
    table.rows.push_back(std::move(values));
    return true;
}

}  // namespace miyoutong
