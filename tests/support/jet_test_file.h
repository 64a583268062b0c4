#pragma once

// A Jet 4 file held in memory for tests to change: its pages, fields and rows, found from the
// format's own layout (not through the reader under test), so that a test can derive a file from
// data.db with one thing changed and know what it changed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace miyoutong::testing_support {

class JetTestFile {
public:
    static constexpr std::size_t kPage = 4096;
    // Data page fields.
    static constexpr std::size_t kTableField = 4;
    static constexpr std::size_t kRowCountField = 12;
    static constexpr std::size_t kRowTable = 14;
    // Table definition fields.
    static constexpr std::size_t kNextPageField = 4;
    static constexpr std::size_t kRowsField = 16;
    static constexpr std::size_t kAutoNumberField = 20;  // the next AutoNumber, less one
    static constexpr std::size_t kTableTypeField = 40;
    static constexpr std::size_t kVariableColumnsField = 43;
    static constexpr std::size_t kColumnsField = 45;
    static constexpr std::size_t kRealIndexesField = 51;
    static constexpr std::size_t kUsageMapField = 55;
    static constexpr std::size_t kColumnEntries = 63;
    static constexpr std::size_t kColumnEntrySize = 25;

    explicit JetTestFile(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    static JetTestFile Load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return JetTestFile(std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>()));
    }

    void Save(const std::filesystem::path& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()),
                  static_cast<std::streamsize>(bytes_.size()));
    }

    std::vector<unsigned char>& Bytes() { return bytes_; }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::size_t PageCount() const { return bytes_.size() / kPage; }

    // Little-endian fields at a page and an offset within it.
    unsigned U8(std::size_t page, std::size_t at) const { return bytes_.at(page * kPage + at); }
    unsigned U16(std::size_t page, std::size_t at) const {
        return U8(page, at) | U8(page, at + 1) << 8;
    }
    std::uint32_t U32(std::size_t page, std::size_t at) const {
        return U16(page, at) | std::uint32_t{U16(page, at + 2)} << 16;
    }
    void Put8(std::size_t page, std::size_t at, unsigned value) {
        bytes_.at(page * kPage + at) = static_cast<unsigned char>(value);
    }
    void Put16(std::size_t page, std::size_t at, unsigned value) {
        Put8(page, at, value & 0xFF);
        Put8(page, at + 1, value >> 8 & 0xFF);
    }
    void Put32(std::size_t page, std::size_t at, std::uint32_t value) {
        Put16(page, at, value & 0xFFFF);
        Put16(page, at + 2, value >> 16);
    }

    // The definition page of the user table with `columns` columns (3: workcitycity,
    // 4: workcityprovince in the region database files).
    std::size_t DefinitionPage(unsigned columns) const {
        for (std::size_t page = 1; page < PageCount(); ++page) {
            if (U8(page, 0) == 0x02 && U8(page, kTableTypeField) == 0x4E &&
                U16(page, kColumnsField) == columns) {
                return page;
            }
        }
        throw std::runtime_error("no user table with " + std::to_string(columns) + " columns");
    }

    // The offset of a column's entry within its definition page, by the column's number.
    std::size_t ColumnEntry(std::size_t definition, unsigned number) const {
        const std::size_t first =
            kColumnEntries + 12 * std::size_t{U32(definition, kRealIndexesField)};
        for (unsigned i = 0; i < U16(definition, kColumnsField); ++i) {
            const std::size_t entry = first + i * kColumnEntrySize;
            if (U16(definition, entry + 5) == number) {
                return entry;
            }
        }
        throw std::runtime_error("no column numbered " + std::to_string(number));
    }

    // The data pages of the table defined on `definition`, in file order.
    std::vector<std::size_t> DataPages(std::size_t definition) const {
        std::vector<std::size_t> pages;
        for (std::size_t page = 1; page < PageCount(); ++page) {
            if (U8(page, 0) == 0x01 && U32(page, kTableField) == definition) {
                pages.push_back(page);
            }
        }
        return pages;
    }

    unsigned RowCount(std::size_t page) const { return U16(page, kRowCountField); }
    std::size_t RowSlot(unsigned row) const { return kRowTable + 2 * std::size_t{row}; }
    unsigned RowStart(std::size_t page, unsigned row) const {
        return U16(page, RowSlot(row)) & 0x1FFF;
    }
    unsigned RowEnd(std::size_t page, unsigned row) const {
        return row == 0 ? kPage : RowStart(page, row - 1);
    }
    void FlagRow(std::size_t page, unsigned row, unsigned flags) {
        Put16(page, RowSlot(row), U16(page, RowSlot(row)) | flags);
    }

    // Appends a new row holding `row` to a data page, below its lowest row; its slot number.
    unsigned AppendRow(std::size_t page, const std::vector<unsigned char>& row, unsigned flags) {
        const unsigned count = RowCount(page);
        unsigned lowest = kPage;
        for (unsigned i = 0; i < count; ++i) {
            lowest = std::min(lowest, RowStart(page, i));
        }
        const std::size_t start = lowest - row.size();
        if (lowest < row.size() || start < RowSlot(count + 1)) {
            throw std::runtime_error("no room on page " + std::to_string(page));
        }
        std::memcpy(bytes_.data() + page * kPage + start, row.data(), row.size());
        Put16(page, RowSlot(count), static_cast<unsigned>(start) | flags);
        Put16(page, kRowCountField, count + 1);
        return count;
    }

    std::vector<unsigned char> Row(std::size_t page, unsigned row) const {
        const auto* base = bytes_.data() + page * kPage;
        return std::vector<unsigned char>(base + RowStart(page, row), base + RowEnd(page, row));
    }

    // The page and offset of the row a 4-byte row pointer (page << 8 | row) names.
    std::size_t PointerPage(std::uint32_t pointer) const { return pointer >> 8; }
    std::size_t PointerRowStart(std::uint32_t pointer) const {
        return RowStart(pointer >> 8, pointer & 0xFF);
    }

    // A zeroed page at the end of the file; its number.
    std::size_t AppendPage() {
        bytes_.resize(bytes_.size() + kPage, 0);
        return PageCount() - 1;
    }

    // Adds a column of `type` to a table definition that fits on its first page, as a user adding
    // one to the table leaves it: its entry after the others (a copy of the last variable
    // column's, renumbered), its name after theirs. Rows written before hold no value of it.
    void AddVariableColumn(std::size_t definition, const std::string& asciiName,
                           unsigned char type) {
        const unsigned count = U16(definition, kColumnsField);
        const std::size_t entries =
            kColumnEntries + 12 * std::size_t{U32(definition, kRealIndexesField)};
        const std::size_t names = entries + count * kColumnEntrySize;
        unsigned number = 0;
        std::size_t model = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t entry = entries + i * kColumnEntrySize;
            number = std::max(number, U16(definition, entry + 5) + 1);
            if ((U8(definition, entry + 15) & 0x01) == 0) {
                model = entry;
            }
        }
        if (model == 0) {
            throw std::runtime_error("no variable column to copy");
        }
        std::size_t namesEnd = names;
        for (unsigned i = 0; i < count; ++i) {
            namesEnd += 2 + U16(definition, namesEnd);
        }
        const std::size_t base = definition * kPage;
        std::vector<unsigned char> page(bytes_.begin() + static_cast<std::ptrdiff_t>(base),
                                        bytes_.begin() + static_cast<std::ptrdiff_t>(base + kPage));
        std::vector<unsigned char> entry(
            page.begin() + static_cast<std::ptrdiff_t>(model),
            page.begin() + static_cast<std::ptrdiff_t>(model + kColumnEntrySize));
        const unsigned variables = U16(definition, kVariableColumnsField);
        entry[0] = type;
        entry[5] = entry[9] = static_cast<unsigned char>(number);
        entry[6] = entry[10] = static_cast<unsigned char>(number >> 8);
        entry[7] = static_cast<unsigned char>(variables);
        entry[8] = static_cast<unsigned char>(variables >> 8);
        entry[23] = entry[24] = 0;
        std::vector<unsigned char> name = {static_cast<unsigned char>(2 * asciiName.size()), 0};
        for (const char c : asciiName) {
            name.push_back(static_cast<unsigned char>(c));
            name.push_back(0);
        }
        page.insert(page.begin() + static_cast<std::ptrdiff_t>(namesEnd), name.begin(), name.end());
        page.insert(page.begin() + static_cast<std::ptrdiff_t>(names), entry.begin(), entry.end());
        if (std::any_of(page.begin() + kPage, page.end(), [](unsigned char b) { return b != 0; })) {
            throw std::runtime_error("no room for a column on page " + std::to_string(definition));
        }
        std::copy(page.begin(), page.begin() + kPage,
                  bytes_.begin() + static_cast<std::ptrdiff_t>(base));
        Put16(definition, kColumnsField, count + 1);
        Put16(definition, kVariableColumnsField, variables + 1);
        Put32(definition, 8,
              U32(definition, 8) + static_cast<std::uint32_t>(entry.size() + name.size()));
    }

    // Rewrites a data page to hold exactly `rows`, laid from the page's end downwards, each row
    // offset carrying `flags`.
    void FillPage(std::size_t page, const std::vector<std::vector<unsigned char>>& rows,
                  unsigned flags) {
        std::size_t start = kPage;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            start -= rows[i].size();
            if (start < RowSlot(static_cast<unsigned>(rows.size()))) {
                throw std::runtime_error("the rows do not fit on page " + std::to_string(page));
            }
            std::memcpy(bytes_.data() + page * kPage + start, rows[i].data(), rows[i].size());
            Put16(page, RowSlot(static_cast<unsigned>(i)), static_cast<unsigned>(start) | flags);
        }
        Put16(page, kRowCountField, static_cast<unsigned>(rows.size()));
        Put16(page, 2, static_cast<unsigned>(start - RowSlot(static_cast<unsigned>(rows.size()))));
    }

    // The most rows of `size` bytes a data page holds.
    static unsigned RowsThatFit(std::size_t size) {
        return static_cast<unsigned>((kPage - kRowTable) / (size + 2));
    }

    // A new, empty data page of the table defined on `definition`, at the end of the file and
    // marked in the table's usage map (which must be a map of bitmap pages, as data.db's are).
    std::size_t AppendDataPage(std::size_t definition) {
        const std::size_t page = AppendPage();
        Put8(page, 0, 0x01);
        Put8(page, 1, 0x01);
        Put32(page, kTableField, static_cast<std::uint32_t>(definition));
        Put16(page, 2, static_cast<unsigned>(kPage - kRowTable));
        const std::uint32_t map = U32(definition, kUsageMapField);
        const std::size_t mapStart = PointerRowStart(map);
        if (U8(PointerPage(map), mapStart) != 0x01) {
            throw std::runtime_error("the usage map is not one of bitmap pages");
        }
        const std::size_t bitmap = U32(PointerPage(map), mapStart + 1);
        Put8(bitmap, 4 + page / 8, U8(bitmap, 4 + page / 8) | 1u << (page % 8));
        return page;
    }

private:
    std::vector<unsigned char> bytes_;
};

}  // namespace miyoutong::testing_support
