#pragma once

// The rows of the result list as the rest of the system keeps texts (GBK), and as the clipboard
// takes them: tab-separated cells that a spreadsheet pastes into cells, with the row writer's
// quoting and formula guard.

#include <QString>
#include <vector>

#include "rows/result_rows.h"

namespace miyoutong {

class ResultListModel;

ResultRow ListedRow(const ResultListModel& rows, int row);
std::vector<ResultRow> ListedRows(const ResultListModel& rows);

// 复制此行: one row, without the header line.
QString CopiedRowText(const ResultListModel& rows, int row);
// 复制全部: the header line, then every row.
QString CopiedListText(const ResultListModel& rows);

}  // namespace miyoutong
