#pragma once

// The columns of the result list 超级列表框1, in one table: the window's header and widths, the
// CLI's header line and the parser's map from the member-entry pattern all read it.

#include <array>
#include <cstddef>
#include <string_view>

namespace miyoutong {

inline constexpr int kColumnIndex = 0;
inline constexpr int kColumnMemberId = 1;
inline constexpr int kColumnNickname = 2;
inline constexpr int kColumnAge = 3;
inline constexpr int kColumnRegion = 4;
inline constexpr int kColumnIntegrity = 5;
inline constexpr int kColumnPhotoUrl = 6;
inline constexpr int kColumnDownloadState = 7;
inline constexpr int kColumnSavedPath = 8;

inline constexpr int kResultColumnCount = 9;

// The group of a column that the program fills itself instead of taking it from the page.
inline constexpr int kNoGroup = -1;

struct ResultColumn {
    int index = 0;
    std::string_view title;  // the header text, UTF-8 here (the window and the CLI both want it)
    int width = 0;           // in the window, pixels
    int group = kNoGroup;    // of the member-entry pattern, counted from 0
};

inline constexpr std::array<ResultColumn, kResultColumnCount> kResultColumns = {{
    {kColumnIndex, "序号", 50, kNoGroup},
    {kColumnMemberId, "会员ID", 80, 3},
    {kColumnNickname, "昵称", 80, 1},
    {kColumnAge, "年龄", 50, 4},
    {kColumnRegion, "地区", 80, 5},
    {kColumnIntegrity, "诚信值", 60, 7},
    {kColumnPhotoUrl, "相片地址", 80, 0},
    {kColumnDownloadState, "是否已下载", 80, kNoGroup},
    {kColumnSavedPath, "保存地址", 50, kNoGroup},
}};

namespace result_columns_detail {

constexpr bool IndicesInOrder() {
    for (std::size_t i = 0; i < kResultColumns.size(); ++i) {
        if (kResultColumns[i].index != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t CountPageColumns() {
    std::size_t count = 0;
    for (const ResultColumn& column : kResultColumns) {
        count += column.group != kNoGroup ? 1 : 0;
    }
    return count;
}

constexpr std::array<ResultColumn, CountPageColumns()> PageColumns() {
    std::array<ResultColumn, CountPageColumns()> columns{};
    std::size_t next = 0;
    for (const ResultColumn& column : kResultColumns) {
        if (column.group != kNoGroup) {
            columns[next++] = column;
        }
    }
    return columns;
}

}  // namespace result_columns_detail

static_assert(result_columns_detail::IndicesInOrder(),
              "a column's index is its place in the table");

// The columns taken from the page (member ID to photo URL), in column order.
inline constexpr auto kPageColumns = result_columns_detail::PageColumns();

}  // namespace miyoutong
