#pragma once

// A region database larger than data.db, as one with county-level lists would be: data.db with
// regions added to its level-2 table (workcityprovince) on data pages appended to the file, each
// page marked in the table's usage map, and the declared row count and AutoNumber counter raised
// to match. Every added row is laid out as data.db lays its own (the id a Long Integer, the name
// and the parent key as UTF-16, the code compressed), so that any Jet reader reads it.

#include <cstdint>
#include <string>
#include <vector>

#include "support/jet_test_file.h"

namespace miyoutong::testing_support {

// The rows of data.db's two region tables: 35 level-1 and 484 level-2 regions.
inline constexpr std::size_t kDataDbRegionRows = 35 + 484;

struct GeneratedRegion {
    std::uint32_t id = 0;
    std::u16string name;  // three characters and a 县, 区, 市, 镇 or 乡
    std::string code;     // "101" + parent + a five-digit number; "102" + one under 海外
    std::string parent;   // "01" to "34", or "-2"
};

// The added region numbered `n` (0 for the first). The regions go round the 35 parents, and no two
// of the first 320,000 share a name or a code.
inline GeneratedRegion GeneratedRegionAt(std::size_t n) {
    static constexpr char16_t kCharacters[] =
        u"安平山河东西南北阳城新长江湖宁川石桥林海华丰泉水云龙金兴德清永宝和庆福昌定武峰塘";
    static constexpr std::size_t kCount = sizeof kCharacters / sizeof kCharacters[0] - 1;
    static constexpr char16_t kSuffixes[] = u"县区市镇乡";
    GeneratedRegion region;
    region.id = static_cast<std::uint32_t>(485 + n);
    const std::size_t stem = n / 5;
    region.name = {kCharacters[stem % kCount], kCharacters[stem / kCount % kCount],
                   kCharacters[stem / (kCount * kCount) % kCount], kSuffixes[n % 5]};
    const std::size_t parent = n % 35;
    const std::string number = std::to_string(100000 + n / 35 + 1).substr(1);
    if (parent == 34) {
        region.parent = "-2";
        region.code = "102" + number;
    } else {
        region.parent = std::string(parent < 9 ? "0" : "") + std::to_string(parent + 1);
        region.code = "101" + region.parent + number;
    }
    return region;
}

// A workcityprovince row: the column count, the id, the three texts, their offsets (the end of the
// data first, then the third text's start down to the first's), their count and the null mask.
inline std::vector<unsigned char> ProvinceRow(const GeneratedRegion& region) {
    std::vector<unsigned char> row = {4, 0};
    const auto put16 = [&row](unsigned value) {
        row.push_back(static_cast<unsigned char>(value));
        row.push_back(static_cast<unsigned char>(value >> 8));
    };
    put16(region.id & 0xFFFF);
    put16(region.id >> 16);
    std::vector<unsigned> starts;
    starts.push_back(static_cast<unsigned>(row.size()));
    for (const char16_t c : region.name) {
        put16(c);
    }
    starts.push_back(static_cast<unsigned>(row.size()));
    row.push_back(0xFF);
    row.push_back(0xFE);
    row.insert(row.end(), region.code.begin(), region.code.end());
    starts.push_back(static_cast<unsigned>(row.size()));
    for (const char c : region.parent) {
        put16(static_cast<unsigned char>(c));
    }
    put16(static_cast<unsigned>(row.size()));
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        put16(*start);
    }
    put16(3);
    row.push_back(0x0F);
    return row;
}

// data.db (`file`) grown to hold `regionRows` rows in its two region tables, all of the level-1
// table's and data.db's own level-2 rows among them.
inline JetTestFile GrowRegionTables(JetTestFile file, std::size_t regionRows) {
    const std::size_t definition = file.DefinitionPage(4);
    const std::size_t added = regionRows - kDataDbRegionRows;
    std::vector<std::vector<unsigned char>> page;
    std::size_t used = JetTestFile::kRowTable;
    const auto addPage = [&] {
        file.FillPage(file.AppendDataPage(definition), page, 0);
        page.clear();
        used = JetTestFile::kRowTable;
    };
    for (std::size_t n = 0; n < added; ++n) {
        std::vector<unsigned char> row = ProvinceRow(GeneratedRegionAt(n));
        if (used + row.size() + 2 > JetTestFile::kPage) {
            addPage();
        }
        used += row.size() + 2;
        page.push_back(std::move(row));
    }
    if (!page.empty()) {
        addPage();
    }
    file.Put32(definition, JetTestFile::kRowsField, static_cast<std::uint32_t>(regionRows - 35));
    file.Put32(definition, JetTestFile::kAutoNumberField, static_cast<std::uint32_t>(484 + added));
    return file;
}

}  // namespace miyoutong::testing_support
