/*
 * Reads a table definition. JoinedDefinition follows the chain of definition pages into one
 * buffer. ReadJetTableDefinition takes the row count, variable column count and usage map from
 * that buffer, then ReadColumns parses the column entries and their names. Offsets count from the
 * start of the first page, and each further page drops its header so its contents continue where
 * the previous page ended. The columns end up sorted by number, with duplicates rejected and each
 * fixed column's ordinal among fixed columns filled in; JetRow uses these to tell which columns a
 * row holds.
 */
#include "regions/jet/jet_table_definition.h"

#include <algorithm>

#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_table.h"
#include "regions/jet/jet_text.h"

namespace miyoutong {

namespace {

// 255 columns with the longest names and a few dozen indexes take about a dozen pages.
constexpr std::size_t kMaximumDefinitionPages = 16;

std::string DefinitionName(std::uint32_t page) {
    return "table definition on page " + std::to_string(page);
}

// The first page whole, then each further page of the chain without its header.
std::optional<std::vector<unsigned char>> JoinedDefinition(JetFile& file, std::uint32_t first) {
    // Page 0 is the file header, and a next-page number of 0 ends the chain, so a chain cannot
    // start there.
    if (first == 0) {
        file.Fail("a table definition on the header page");
        return std::nullopt;
    }
    std::vector<unsigned char> joined;
    std::vector<std::uint32_t> chain;
    for (std::uint32_t number = first; number != 0;) {
        // A page seen earlier in the chain would loop forever; with at most 16 pages, a linear
        // search is enough.
        if (std::find(chain.begin(), chain.end(), number) != chain.end()) {
            file.Fail(DefinitionName(first) + ": its page chain returns to page " +
                      std::to_string(number));
            return std::nullopt;
        }
        // Checked before a page is added, so up to 16 pages join and a 17th fails.
        if (chain.size() == kMaximumDefinitionPages) {
            file.Fail(DefinitionName(first) + ": its page chain is longer than " +
                      std::to_string(kMaximumDefinitionPages) + " pages");
            return std::nullopt;
        }
        chain.push_back(number);
        const std::optional<JetBytes> page = file.Page(number, DefinitionName(first));
        if (!page) {
            return std::nullopt;
        }
        if (page->U8(0) != jet::kDefinitionPage) {
            file.Fail(DefinitionName(first) + ": page " + std::to_string(number) +
                      " is not a table definition page");
            return std::nullopt;
        }
        // Only the first page keeps its header, so definition offsets past its end run on into the
        // next page's contents.
        const std::size_t skip = joined.empty() ? 0 : jet::kDefinitionContinuationHeader;
        joined.insert(joined.end(), page->Span().begin() + static_cast<std::ptrdiff_t>(skip),
                      page->Span().end());
        number = page->U32(jet::kDefinitionNextPageOffset);
    }
    return joined;
}

bool ReadColumns(JetFile& file, JetBytes definition, JetTableDefinition& table) {
    const std::string name = DefinitionName(table.page);
    const unsigned count = definition.U16(jet::kDefinitionColumnCountOffset);
    if (count == 0 || count > kJetMaximumColumns) {
        return file.Fail(name + ": " + std::to_string(count) + " columns, outside 1 to " +
                         std::to_string(kJetMaximumColumns));
    }
    if (table.variableColumnCount > count) {
        return file.Fail(name + ": more variable columns than columns");
    }
    // Column entries follow the real index entries; the product is taken in 64 bits so a huge
    // index count cannot wrap the offset back into range.
    const std::uint64_t entries =
        jet::kDefinitionRealIndexesOffset +
        std::uint64_t{definition.U32(jet::kDefinitionRealIndexCountOffset)} *
            jet::kRealIndexEntrySize;
    if (!definition.Has(entries, count * jet::kColumnEntrySize)) {
        return file.Fail(name + ": its column entries run past its end");
    }
    // Names follow the last column entry in entry order, each a two-byte length and then that many
    // bytes.
    std::size_t names = entries + count * jet::kColumnEntrySize;
    for (unsigned i = 0; i < count; ++i) {
        const JetBytes entry =
            definition.Sub(entries + i * jet::kColumnEntrySize, jet::kColumnEntrySize);
        const std::size_t nameBytes = definition.U16(names);
        // The length field and the name must both lie inside the buffer, and the length may not
        // exceed Jet's name limit.
        if (!definition.Has(names, 2) || nameBytes > jet::kMaximumNameBytes ||
            !definition.Has(names + 2, nameBytes)) {
            return file.Fail(name + ": the name of column " + std::to_string(i) +
                             " runs past its end or is longer than Jet allows");
        }
        JetColumnDefinition column;
        column.name = DecodeJetText(definition.Span().subspan(names + 2, nameBytes));
        column.type = static_cast<unsigned char>(entry.U8(jet::kColumnTypeOffset));
        column.number = entry.U16(jet::kColumnNumberOffset);
        column.variableIndex = entry.U16(jet::kColumnVariableIndexOffset);
        column.fixedOffset = entry.U16(jet::kColumnFixedOffsetOffset);
        column.fixedLength = (entry.U8(jet::kColumnFlagsOffset) & jet::kColumnFixedLength) != 0;
        table.columns.push_back(std::move(column));
        names += 2 + nameBytes;
    }
    // Sorting by number puts the columns in null-mask order, which fixedOrdinal is counted in and
    // JetRowValues returns values in.
    std::sort(table.columns.begin(), table.columns.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    unsigned fixedColumns = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        JetColumnDefinition& column = table.columns[i];
        if (i > 0 && column.number == table.columns[i - 1].number) {
            return file.Fail(name + ": two columns numbered " + std::to_string(column.number));
        }
        // Counts the fixed columns with a lower number. For columns 0 fixed, 1 variable and 2
        // fixed, the ordinals are 0, 1 and 1, so a row holding one fixed value holds column 0 but
        // not column 2.
        column.fixedOrdinal = fixedColumns;
        fixedColumns += column.fixedLength ? 1 : 0;
    }
    return true;
}

}  // namespace

std::optional<JetTableDefinition> ReadJetTableDefinition(JetFile& file, std::uint32_t page) {
    const std::optional<std::vector<unsigned char>> joined = JoinedDefinition(file, page);
    if (!joined) {
        return std::nullopt;
    }
    const JetBytes definition(*joined);
    JetTableDefinition table;
    table.page = page;
    // Read before the columns, because ReadColumns checks the variable count against the column
    // count.
    table.rowCount = definition.U32(jet::kDefinitionRowCountOffset);
    table.variableColumnCount = definition.U16(jet::kDefinitionVariableColumnsOffset);
    table.usageMap = definition.U32(jet::kDefinitionUsageMapOffset);
    if (!ReadColumns(file, definition, table)) {
        return std::nullopt;
    }
    return table;
}

}  // namespace miyoutong
