/*
 * Keeps each row of a table as one 32-bit place that packs its data page and row index. Each
 * access decodes the row again by reopening that page over the kept file span. Decoding repeats
 * the checks the scan made, so a failure there aborts the process rather than returning a partial
 * row.
 */
#include "regions/jet/jet_rows.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "regions/jet/jet_data_page.h"
#include "regions/jet/jet_header.h"
#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_row.h"
#include "regions/jet/jet_table.h"

namespace miyoutong {

namespace {

// A page has room for at most (4096 - 14) / 2 row offsets.
constexpr unsigned kIndexBits = 11;
// Every row index of a page fits the low 11 bits: (4096 - 14) / 2 = 2041 < 2048.
static_assert((kJetPageSize - jet::kDataPageRowTableOffset) / 2 < (1u << kIndexBits));
static_assert(kJetMaximumFileBytes / kJetPageSize <= (std::uint64_t{1} << (32 - kIndexBits)),
              "every page of the largest file read has a place");

}  // namespace

JetRows::JetRows(std::span<const unsigned char> file, JetTableDefinition definition)
    : file_(file), definition_(std::move(definition)) {}

void JetRows::Add(std::uint32_t page, unsigned index) {
    // The static_asserts keep the page below 2^21 and the index below 2^11, so the packing loses
    // no bits.
    places_.push_back(page << kIndexBits | index);
}

std::vector<JetValue> JetRows::operator[](std::size_t index) const {
    const std::uint32_t place = places_.at(index);
    // A fresh JetFile for each access, so a failure is noted on it alone.
    JetFile file(file_);
    const std::optional<JetDataPage> page =
        JetDataPage::Open(file, place >> kIndexBits, definition_.page);
    const std::optional<JetBytes> bytes =
        page ? page->BytesAt(file, place & ((1u << kIndexBits) - 1)) : std::nullopt;
    std::optional<std::vector<JetValue>> values =
        bytes ? JetRowValues(file, definition_, *bytes) : std::nullopt;
    if (!values) {
        // The same bytes were checked when the table was read: only a file changed since fails.
        std::fprintf(stderr, "a row read before no longer decodes: %s\n", file.Failure().c_str());
        std::abort();
    }
    return std::move(*values);
}

bool JetRows::operator==(const JetRows& other) const {
    // Compares decoded values row by row; the definitions themselves are not compared.
    if (size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        if ((*this)[i] != other[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace miyoutong
