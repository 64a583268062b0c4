#include "regions/jet/jet_file.h"

#include <algorithm>
#include <limits>

#include "regions/jet/jet_header.h"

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

void JetFile::ForgetPagesRead() {
    pagesRead_.clear();
}

}  // namespace miyoutong
