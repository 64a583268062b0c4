/*
 * Lists the user tables of a Jet file from its catalogue, whose definition is read from
 * jet::kCataloguePage. ScanJetTable hands each stored row to a callback that decodes the Id, Name,
 * Type and Flags columns. Non-table and system rows are counted but skipped; the others become a
 * name and a definition page. Every refusal is noted through file.Fail and yields nothing,
 * including a row count that differs from the declared one.
 */
#include "regions/jet/jet_catalogue.h"

#include <array>

#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_row.h"
#include "regions/jet/jet_table.h"
#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_table_scan.h"

namespace miyoutong {

namespace {

// Access holds at most 32,768 objects in a database.
constexpr std::size_t kMaximumObjects = 32768;

// Indexes into the fields and values arrays; the order must match kFieldNames.
enum Field { kId, kName, kType, kFlags, kFieldCount };
constexpr std::array<const char*, kFieldCount> kFieldNames = {"Id", "Name", "Type", "Flags"};

// Exact comparison, so column names must match in case; the first match wins.
const JetColumnDefinition* FindColumn(const JetTableDefinition& table, const char* name) {
    for (const JetColumnDefinition& column : table.columns) {
        if (column.name == name) {
            return &column;
        }
    }
    return nullptr;
}

// Any value that is not an integer, Null included, counts as 0.
std::int64_t IntegerOf(const JetValue& value) {
    const auto* integer = std::get_if<std::int64_t>(&value);
    return integer != nullptr ? *integer : 0;
}

}  // namespace

std::optional<std::vector<JetCatalogueTable>> ReadJetCatalogue(JetFile& file) {
    const std::optional<JetTableDefinition> catalogue =
        ReadJetTableDefinition(file, jet::kCataloguePage);
    if (!catalogue) {
        return std::nullopt;
    }
    std::array<const JetColumnDefinition*, kFieldCount> fields{};
    for (int field = 0; field < kFieldCount; ++field) {
        fields[field] = FindColumn(*catalogue, kFieldNames[field]);
        if (fields[field] == nullptr) {
            file.Fail(std::string("the catalogue has no column ") + kFieldNames[field]);
            return std::nullopt;
        }
    }
    std::vector<JetCatalogueTable> tables;
    std::size_t objects = 0;
    const bool read = ScanJetTable(file, *catalogue, [&](const JetDataPage::Row& stored) {
        // Checked before counting: with 3 declared objects, the fourth row is refused here, before
        // it is read.
        if (objects == catalogue->rowCount) {
            return file.Fail("the catalogue declares " + JetCount(catalogue->rowCount) +
                             " objects and holds more");
        }
        if (++objects > kMaximumObjects) {
            return file.Fail("the catalogue lists more than " + std::to_string(kMaximumObjects) +
                             " objects");
        }
        const std::optional<JetRow> row = JetRow::Open(file, *catalogue, stored.bytes);
        if (!row) {
            return false;
        }
        std::array<JetValue, kFieldCount> values;
        for (int field = 0; field < kFieldCount; ++field) {
            std::optional<JetValue> value = row->Value(file, *fields[field]);
            if (!value) {
                return false;
            }
            values[field] = std::move(*value);
        }
        const auto flags = static_cast<std::uint32_t>(IntegerOf(values[kFlags]));
        if (IntegerOf(values[kType]) != jet::kTableObject ||
            (flags & jet::kSystemObjectFlags) != 0) {
            return true;
        }
        // Checked before adding, so at most kJetMaximumTables tables are kept and the next one
        // fails the read.
        if (tables.size() == kJetMaximumTables) {
            return file.Fail("the catalogue lists more than " + std::to_string(kJetMaximumTables) +
                             " user tables");
        }
        // A name that is not text gives an empty name. The bits of Id kept by jet::kObjectPageMask
        // are the table's definition page.
        const auto* name = std::get_if<std::string>(&values[kName]);
        tables.push_back(
            {name != nullptr ? *name : std::string(),
             static_cast<std::uint32_t>(IntegerOf(values[kId])) & jet::kObjectPageMask});
        return true;
    });
    if (!read) {
        return std::nullopt;
    }
    // Catches the opposite case, fewer rows than declared: 5 declared and 4 held fails.
    if (objects != catalogue->rowCount) {
        file.Fail("the catalogue declares " + JetCount(catalogue->rowCount) +
                  " objects and holds " + JetCount(objects));
        return std::nullopt;
    }
    return tables;
}

}  // namespace miyoutong
