#include "rows/result_rows.h"

namespace miyoutong {

namespace {

// The header line shows the window's column titles.
constexpr std::array<std::string_view, kResultColumnCount> kColumnTitles = [] {
    std::array<std::string_view, kResultColumnCount> titles;
    for (const ResultColumn& column : kResultColumns) {
        titles[static_cast<size_t>(column.index)] = column.title;
    }
    return titles;
}();
constexpr std::array<std::string_view, kResultColumnCount> kJsonKeys = {
    "index",     "member_id", "nickname",       "age",       "region",
    "integrity", "photo_url", "download_state", "saved_path"};
// The columns taken from the page come from the service; index, state and path are ours.
constexpr std::array<bool, kResultColumnCount> kFromService = [] {
    std::array<bool, kResultColumnCount> fromService{};
    for (const ResultColumn& column : kPageColumns) {
        fromService[static_cast<size_t>(column.index)] = true;
    }
    return fromService;
}();

}  // namespace

RowFormatter ResultRowFormatter(OutputStyle style) {
    return RowFormatter(style, kColumnTitles, kJsonKeys, kFromService);
}

std::string ResultRowsText(OutputStyle style, std::span<const ResultRow> rows) {
    const RowFormatter formatter = ResultRowFormatter(style);
    std::string text = formatter.Start();
    for (const ResultRow& row : rows) {
        text += formatter.Line(row);
    }
    return text;
}

}  // namespace miyoutong
