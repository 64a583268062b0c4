#pragma once

// A data page of a Jet 4 file: the table it belongs to and its rows, found through the row offset
// table at its start. Rows lie from the end of the page downwards: a row ends where the row before
// it in the table starts.

#include <cstdint>
#include <optional>

#include "regions/jet/jet_bytes.h"
#include "regions/jet/jet_file.h"

namespace miyoutong {

class JetDataPage {
public:
    // Stored: a row in its place. Moved: the new place of a row moved from another, read
    // through the pointer left there. Overflow: that pointer. Deleted: neither read nor followed.
    enum class RowKind { Stored, Moved, Overflow, Deleted };

    struct Row {
        RowKind kind = RowKind::Stored;
        JetBytes bytes;  // for an overflow row, the pointer to the row's new place
        std::uint32_t page = 0;
        unsigned index = 0;
    };

    // The data page `number`, of the table whose definition is on page `table` when one is
    // given; nothing, noting why, when it is not such a page or its row offset table does not fit.
    static std::optional<JetDataPage> Open(JetFile& file, std::uint32_t number,
                                           std::optional<std::uint32_t> table);

    unsigned RowCount() const { return rowCount_; }

    RowKind KindAt(unsigned index) const;

    // The bytes of the row at `index` (below RowCount()); nothing, noting why, when they do not
    // lie between the end of the row offset table and the start of the row before.
    std::optional<JetBytes> BytesAt(JetFile& file, unsigned index) const;

    // The row a 4-byte row pointer names (page << 8 | row), on a data page of `table` when one is
    // given, of any kind; nothing, noting why, when there is no such row.
    static std::optional<Row> Find(JetFile& file, std::uint32_t pointer,
                                   std::optional<std::uint32_t> table);

private:
    JetDataPage(JetBytes page, std::uint32_t number, unsigned rowCount)
        : page_(page), number_(number), rowCount_(rowCount) {}

    JetBytes page_;
    std::uint32_t number_;
    unsigned rowCount_;
};

}  // namespace miyoutong
