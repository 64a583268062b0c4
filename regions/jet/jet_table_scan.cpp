/*
 * Walks a table's rows. ScanJetTable lists the table's data pages from its usage map, opens each
 * as a page of this table, and hands every live row to the visitor in row offset order. MovedRow
 * follows an overflow row through its pointer, and the row it points to is skipped where it lies.
 * JetFile's page and row marks are set on the way, so reaching a page or row a second time fails
 * the scan.
 */
#include "regions/jet/jet_table_scan.h"

#include <optional>
#include <string>
#include <vector>

#include "regions/jet/jet_usage_map.h"

namespace miyoutong {

namespace {

// An overflow row's bytes begin with a four-byte row pointer, which JetDataPage::Find resolves.
constexpr std::size_t kRowPointerBytes = 4;

// The row an overflow row points to, on a page of the same table: the new place of a moved row
// or a row stored there, never a deleted row or another pointer, and never a row read before.
std::optional<JetDataPage::Row> MovedRow(JetFile& file, const JetTableDefinition& table,
                                         JetBytes pointer, std::uint32_t page, unsigned index) {
    const std::string where =
        "overflow row " + std::to_string(index) + " of data page " + std::to_string(page);
    if (!pointer.Has(0, kRowPointerBytes)) {
        file.Fail(where + " is shorter than a row pointer");
        return std::nullopt;
    }
    const std::optional<JetDataPage::Row> moved =
        JetDataPage::Find(file, pointer.U32(0), table.page);
    if (!moved) {
        return std::nullopt;
    }
    // Pointers are followed one step only, so chains and cycles of overflow rows cannot form.
    if (moved->kind == JetDataPage::RowKind::Overflow) {
        file.Fail(where + " points to another overflow row");
        return std::nullopt;
    }
    if (moved->kind == JetDataPage::RowKind::Deleted) {
        file.Fail(where + " points to a deleted row");
        return std::nullopt;
    }
    // Marking the target means a row also reached directly, or through a second pointer, fails
    // whichever way comes second.
    if (!file.MarkRowRead(moved->page, moved->index)) {
        return std::nullopt;
    }
    return moved;
}

}  // namespace

bool ScanJetTable(JetFile& file, const JetTableDefinition& table,
                  const std::function<bool(const JetDataPage::Row&)>& visit) {
    const std::optional<std::vector<std::uint32_t>> pages = ReadJetUsageMap(file, table.usageMap);
    if (!pages) {
        return false;
    }
    for (const std::uint32_t number : *pages) {
        // Marked before the page is opened, so a page listed twice or read for another table fails
        // at once.
        if (!file.MarkDataPageRead(number)) {
            return false;
        }
        const std::optional<JetDataPage> page = JetDataPage::Open(file, number, table.page);
        if (!page) {
            return false;
        }
        for (unsigned index = 0; index < page->RowCount(); ++index) {
            const JetDataPage::RowKind kind = page->KindAt(index);
            // Moved rows are reached through the overflow row that points to them, and deleted
            // rows hold nothing.
            if (kind == JetDataPage::RowKind::Deleted || kind == JetDataPage::RowKind::Moved) {
                continue;
            }
            // An overflow row's own place is marked as well as its target, which MovedRow marks.
            if (!file.MarkRowRead(number, index)) {
                return false;
            }
            const std::optional<JetBytes> bytes = page->BytesAt(file, index);
            if (!bytes) {
                return false;
            }
            const std::optional<JetDataPage::Row> row =
                kind == JetDataPage::RowKind::Overflow
                    ? MovedRow(file, table, *bytes, number, index)
                    : JetDataPage::Row{kind, *bytes, number, index};
            // A false from the visitor ends the scan with false, the same as a damaged row.
            if (!row || !visit(*row)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace miyoutong
