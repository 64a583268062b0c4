/*
 * Checks a data page of a Jet file and locates its rows. Open accepts the page only when its type
 * byte is jet::kDataPage, it belongs to the named table if one is given, and its 2-byte row
 * offsets fit. KindAt and BytesAt each read one offset. Find runs Open and BytesAt for a row
 * pointer. Every refusal is noted through file.Fail.
 */
#include "regions/jet/jet_data_page.h"

#include <string>

#include "regions/jet/jet_layout.h"

namespace miyoutong {

namespace {

std::string PageName(std::uint32_t number) {
    return "data page " + std::to_string(number);
}

}  // namespace

std::optional<JetDataPage> JetDataPage::Open(JetFile& file, std::uint32_t number,
                                             std::optional<std::uint32_t> table) {
    const std::optional<JetBytes> page = file.Page(number, PageName(number));
    if (!page) {
        return std::nullopt;
    }
    if (page->U8(0) != jet::kDataPage) {
        file.Fail(PageName(number) + " is not a data page");
        return std::nullopt;
    }
    if (table && page->U32(jet::kDataPageTableOffset) != *table) {
        file.Fail(PageName(number) + " is not one of the table on page " + std::to_string(*table));
        return std::nullopt;
    }
    const unsigned rowCount = page->U16(jet::kDataPageRowCountOffset);
    // Computed in size_t, so even 65,535 rows cannot overflow the length check.
    if (!page->Has(jet::kDataPageRowTableOffset, 2 * std::size_t{rowCount})) {
        file.Fail(PageName(number) + ": " + std::to_string(rowCount) +
                  " row offsets run past the page");
        return std::nullopt;
    }
    return JetDataPage(*page, number, rowCount);
}

JetDataPage::RowKind JetDataPage::KindAt(unsigned index) const {
    const unsigned offset = page_.U16(jet::kDataPageRowTableOffset + 2 * std::size_t{index});
    // Only the bits of jet::kRowDeleted are looked at; a masked value that matches none of the
    // three kinds, zero included, is a Stored row.
    switch (offset & jet::kRowDeleted) {
        case jet::kRowDeleted:
            return RowKind::Deleted;
        case jet::kRowMoved:
            return RowKind::Moved;
        case jet::kRowOverflow:
            return RowKind::Overflow;
        default:
            return RowKind::Stored;
    }
}

std::optional<JetBytes> JetDataPage::BytesAt(JetFile& file, unsigned index) const {
    const std::size_t start =
        page_.U16(jet::kDataPageRowTableOffset + 2 * std::size_t{index}) & jet::kRowStartMask;
    // On a 4096-byte page with offsets 3900 and 3700, row 0 spans [3900, 4096) and row 1 spans
    // [3700, 3900).
    const std::size_t end =
        index == 0 ? page_.Size()
                   : page_.U16(jet::kDataPageRowTableOffset + 2 * std::size_t{index - 1}) &
                         jet::kRowStartMask;
    const std::size_t tableEnd = jet::kDataPageRowTableOffset + 2 * std::size_t{rowCount_};
    // start >= end also refuses an empty row and offsets that do not run down the page.
    if (index >= rowCount_ || start < tableEnd || start >= end || end > page_.Size()) {
        file.Fail(PageName(number_) + ": row " + std::to_string(index) + " at [" +
                  std::to_string(start) + ", " + std::to_string(end) +
                  ") overlaps the row offset table, another row or the page's end");
        return std::nullopt;
    }
    return page_.Sub(start, end - start);
}

std::optional<JetDataPage::Row> JetDataPage::Find(JetFile& file, std::uint32_t pointer,
                                                  std::optional<std::uint32_t> table) {
    // The high 24 bits name the page and the low 8 the row: 0x00012A03 is row 3 of page 298.
    const std::optional<JetDataPage> page = Open(file, pointer >> 8, table);
    if (!page) {
        return std::nullopt;
    }
    const unsigned index = pointer & 0xFF;
    if (index >= page->RowCount()) {
        file.Fail(PageName(pointer >> 8) + " has no row " + std::to_string(index));
        return std::nullopt;
    }
    const std::optional<JetBytes> bytes = page->BytesAt(file, index);
    if (!bytes) {
        return std::nullopt;
    }
    // The kind is only reported; an overflow row's pointer is not followed here.
    return Row{page->KindAt(index), *bytes, pointer >> 8, index};
}

}  // namespace miyoutong
