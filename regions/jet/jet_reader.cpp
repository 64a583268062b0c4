#include "regions/jet/jet_reader.h"

#include "regions/jet/jet_row.h"
#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_table_scan.h"

namespace miyoutong {

// What one read may still take; each read starts with the limits of jet_table.h.
struct JetReader::Limits {
    std::size_t values = kJetMaximumValues;
    std::size_t textBytes = kJetMaximumTextBytes;
};

bool JetReader::Open(std::span<const unsigned char> file) {
    file_.emplace(file);
    tables_.clear();
    failure_.clear();
    std::optional<std::vector<JetCatalogueTable>> tables = ReadJetCatalogue(*file_);
    if (!tables) {
        failure_ = "catalogue: " + file_->Failure();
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
            Limits limits;
            JetTable table;
            return Read(entry, limits, table) ? std::optional(std::move(table)) : std::nullopt;
        }
    }
    failure_ = "no table " + name;
    return std::nullopt;
}

std::optional<std::vector<JetTable>> JetReader::ReadTables() {
    if (!StartRead()) {
        return std::nullopt;
    }
    Limits limits;
    std::vector<JetTable> tables(tables_.size());
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        if (!Read(tables_[i], limits, tables[i])) {
            return std::nullopt;
        }
    }
    return tables;
}

bool JetReader::Read(const JetCatalogueTable& entry, Limits& limits, JetTable& table) {
    JetFile& file = *file_;
    table.name = entry.name;
    const std::optional<JetTableDefinition> definition =
        ReadJetTableDefinition(file, entry.definitionPage);
    for (std::size_t i = 0; definition && i < definition->columns.size(); ++i) {
        const JetColumnDefinition& column = definition->columns[i];
        if (IsJetLongValue(column.type)) {
            file.Fail("column " + column.name + " holds memo or OLE values, which are not read");
        }
        table.columns.push_back({column.name, JetValueType(column.type)});
    }
    if (definition && !file.Failed() &&
        ScanJetTable(file, *definition,
                     [&](JetBytes bytes) { return ReadRow(*definition, bytes, limits, table); }) &&
        table.rows.size() != definition->rowCount) {
        file.Fail("it declares " + std::to_string(definition->rowCount) + " rows and holds " +
                  std::to_string(table.rows.size()));
    }
    if (file.Failed()) {
        failure_ = "table " + entry.name + ": " + file.Failure();
        return false;
    }
    return true;
}

bool JetReader::ReadRow(const JetTableDefinition& definition, JetBytes bytes, Limits& limits,
                        JetTable& table) {
    JetFile& file = *file_;
    const std::size_t width = definition.columns.size();
    if (width > limits.values) {
        return file.Fail("more than " + std::to_string(kJetMaximumValues) + " values");
    }
    limits.values -= width;
    const std::optional<JetRow> row = JetRow::Open(file, definition, bytes);
    if (!row) {
        return false;
    }
    std::vector<JetValue>& values = table.rows.emplace_back();
    values.reserve(width);
    for (const JetColumnDefinition& column : definition.columns) {
        std::optional<JetValue> value = row->Value(file, column);
        if (!value) {
            return false;
        }
        const auto* text = std::get_if<std::string>(&*value);
        const std::size_t textBytes = text != nullptr ? text->size() : 0;
        if (textBytes > limits.textBytes) {
            return file.Fail("more than " + std::to_string(kJetMaximumTextBytes) +
                             " bytes of text");
        }
        limits.textBytes -= textBytes;
        values.push_back(std::move(*value));
    }
    return true;
}

}  // namespace miyoutong
