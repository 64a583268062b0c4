#pragma once

// The rows of the result list as text: the window's copy and export and the CLI's output write
// them with the same columns, titles, quoting and formula guard.

#include <array>
#include <span>
#include <string>

#include "controls/result_columns.h"
#include "rows/row_format.h"

namespace miyoutong {

// One member listed: the result list's columns, GBK.
using ResultRow = std::array<std::string, kResultColumnCount>;

// The writer of result rows in `style`: the window's column titles for the header line, the JSON
// field names, and the formula guard on the columns taken from the page.
RowFormatter ResultRowFormatter(OutputStyle style);

// The whole text: what the style starts with (byte-order mark, header line), then every row.
std::string ResultRowsText(OutputStyle style, std::span<const ResultRow> rows);

}  // namespace miyoutong
