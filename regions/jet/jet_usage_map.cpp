#include "regions/jet/jet_usage_map.h"

#include <string>

#include "regions/jet/jet_data_page.h"
#include "regions/jet/jet_header.h"
#include "regions/jet/jet_layout.h"

namespace miyoutong {

namespace {

// Pages a bitmap page covers: every bit of the page after its header.
constexpr std::uint64_t kPagesPerBitmapPage =
    (kJetPageSize - jet::kUsageBitmapPageHeader) * std::uint64_t{8};

// Adds the page of every set bit of `bitmap`, bit 0 standing for `first`.
bool AddMarkedPages(JetFile& file, JetBytes bitmap, std::uint64_t first,
                    std::vector<std::uint32_t>& pages) {
    for (std::size_t byte = 0; byte < bitmap.Size(); ++byte) {
        const unsigned bits = bitmap.U8(byte);
        for (unsigned bit = 0; bits != 0 && bit < 8; ++bit) {
            if ((bits >> bit & 1) == 0) {
                continue;
            }
            const std::uint64_t page = first + byte * 8 + bit;
            if (page >= file.PageCount()) {
                return file.Fail("usage map marks page " + std::to_string(page) +
                                 ", past the end (" + std::to_string(file.PageCount()) + " pages)");
            }
            pages.push_back(static_cast<std::uint32_t>(page));
        }
    }
    return true;
}

// Entries whose stretch starts past the end of the file could only mark pages that do not exist;
// they are not read, so a map costs at most one bitmap page for every 32,736 pages of the file.
bool AddPagedMap(JetFile& file, JetBytes map, std::vector<std::uint32_t>& pages) {
    for (std::size_t entry = 0;
         map.Has(1 + 4 * entry, 4) && entry * kPagesPerBitmapPage < file.PageCount(); ++entry) {
        const std::uint32_t number = map.U32(1 + 4 * entry);
        if (number == 0) {
            continue;
        }
        const std::optional<JetBytes> bitmapPage = file.Page(number, "usage bitmap page");
        if (!bitmapPage) {
            return false;
        }
        if (bitmapPage->U8(0) != jet::kUsageBitmapPage) {
            return file.Fail("usage map names page " + std::to_string(number) +
                             ", which is not a bitmap page");
        }
        const JetBytes bitmap = bitmapPage->Sub(jet::kUsageBitmapPageHeader,
                                                kJetPageSize - jet::kUsageBitmapPageHeader);
        if (!AddMarkedPages(file, bitmap, entry * kPagesPerBitmapPage, pages)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> ReadJetUsageMap(JetFile& file, std::uint32_t map) {
    const std::optional<JetDataPage::Row> row = JetDataPage::Find(file, map, std::nullopt);
    if (!row) {
        return std::nullopt;
    }
    if (row->kind != JetDataPage::RowKind::Stored) {
        file.Fail("usage map row " + std::to_string(map) + " is deleted or moved");
        return std::nullopt;
    }
    const JetBytes bytes = row->bytes;
    std::vector<std::uint32_t> pages;
    bool read = false;
    if (bytes.U8(0) == jet::kInlineUsageMap && bytes.Has(0, jet::kInlineMapBitmapOffset)) {
        read = AddMarkedPages(
            file,
            bytes.Sub(jet::kInlineMapBitmapOffset, bytes.Size() - jet::kInlineMapBitmapOffset),
            bytes.U32(1), pages);
    } else if (bytes.U8(0) == jet::kPagedUsageMap) {
        read = AddPagedMap(file, bytes, pages);
    } else {
        file.Fail("usage map row " + std::to_string(map) + " is too short or of no known kind");
    }
    return read ? std::optional(std::move(pages)) : std::nullopt;
}

}  // namespace miyoutong
