#pragma once

// A Jet 4 file held in memory, read page by page: its pages, the first reason a read of it failed,
// and which pages have been read as table data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regions/jet/jet_bytes.h"

namespace miyoutong {

class JetFile {
public:
    // `bytes` must outlive the object. A partial page at the end is not part of the file.
    explicit JetFile(std::span<const unsigned char> bytes);

    std::uint32_t PageCount() const { return pageCount_; }

    // The page numbered `number`; nothing, noting why for `what`, when it lies past the end.
    std::optional<JetBytes> Page(std::uint32_t number, std::string_view what);

    // Notes `reason` unless a failure was noted before, and returns false, so that a read ends
    // with `return Fail(...)`.
    bool Fail(std::string reason);
    const std::string& Failure() const { return failure_; }
    bool Failed() const { return !failure_.empty(); }
    void ClearFailure() { failure_.clear(); }

    // Marks a page as read for a table's rows; false, noting why, when it was read before. No page
    // is read twice within a read of the tables, which bounds the work by the file's size.
    bool MarkDataPageRead(std::uint32_t page);
    // Marks a row as read, whether found on its page or through a pointer; false, noting why,
    // when it was read before. Only the rows a pointer can name (the first 256 of a page) are
    // marked: a page's other rows are read only with the page, once.
    bool MarkRowRead(std::uint32_t page, unsigned index);
    void ForgetPagesRead();

private:
    std::span<const unsigned char> bytes_;
    std::uint32_t pageCount_;
    std::string failure_;
    std::vector<bool> pagesRead_;
    std::vector<bool> rowsRead_;  // kRowsAPointerNames a page
};

// A count as a reason shows it to a user: 204519 as "204,519".
std::string JetCount(std::uint64_t count);

}  // namespace miyoutong
