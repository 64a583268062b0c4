#include "regions/jet/jet_file.h"

#include <algorithm>
#include <limits>

#include "regions/jet/jet_header.h"
#include "regions/jet/jet_layout.h"

namespace miyoutong {

JetFile::JetFile(std::span<const unsigned char> bytes)
    : bytes_(bytes),
      pageCount_(static_cast<std::uint32_t>(std::min<std::size_t>(
          bytes.size() / kJetPageSize, std::numeric_limits<std::uint32_t>::max()))) {}

std::optional<JetBytes> JetFile::Page(std::uint32_t number, std::string_view what) {
    if (number >= pageCount_) {
        Fail(std::string(what) + ": page " + std::to_string(number) + " is past the end (" +
             std::to_string(pageCount_) + " pages)");
        return std::nullopt;
    }
    return JetBytes(bytes_.subspan(std::size_t{number} * kJetPageSize, kJetPageSize));
}

bool JetFile::Fail(std::string reason) {
    if (failure_.empty()) {
        failure_ = std::move(reason);
    }
    return false;
}

bool JetFile::MarkDataPageRead(std::uint32_t page) {
    if (pagesRead_.size() != pageCount_) {
        pagesRead_.assign(pageCount_, false);
    }
    if (page >= pageCount_) {
        return Fail("page " + std::to_string(page) + " is past the end");
    }
    if (pagesRead_[page]) {
        return Fail("page " + std::to_string(page) + " is listed as data of two tables");
    }
    pagesRead_[page] = true;
    return true;
}

bool JetFile::MarkRowRead(std::uint32_t page, unsigned index) {
    if (page >= pageCount_) {
        return Fail("page " + std::to_string(page) + " is past the end");
    }
    if (index >= jet::kRowsAPointerNames) {
        return true;
    }
    if (rowsRead_.empty()) {
        rowsRead_.assign(std::size_t{pageCount_} * jet::kRowsAPointerNames, false);
    }
    const std::size_t at = std::size_t{page} * jet::kRowsAPointerNames + index;
    if (rowsRead_[at]) {
        return Fail("row " + std::to_string(index) + " of data page " + std::to_string(page) +
                    " is reached a second time (through a moved row)");
    }
    rowsRead_[at] = true;
    return true;
}

void JetFile::ForgetPagesRead() {
    pagesRead_.clear();
    rowsRead_.clear();
}

std::string JetCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

}  // namespace miyoutong
