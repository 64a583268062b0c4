#pragma once

// 导出全部: the result list written to a file the user chose, as CSV or, for a name ending in .tsv
// or .txt, as the clipboard's tab-separated cells; both UTF-8 with a byte-order mark, so that Excel
// and WPS on a Chinese Windows read the Chinese texts as they are. The CSV is what
// `miyoutong-cli search --format csv --bom` writes for the same rows.

#include <QDateTime>
#include <QString>

#include "photos/photo_store.h"
#include "rows/row_format.h"

namespace miyoutong {

class ResultListModel;

OutputStyle ExportStyle(const QString& path);

// The name offered for the file, after the time of the search that listed the rows:
// 搜索结果_20261213_153012.csv.
QString ExportFileName(const QDateTime& searchTime);

// Writes every row beside the chosen name and renames the file into place: a write that fails
// (a folder that takes no file, a full disk) leaves no part of a file under that name.
SaveOutcome ExportListedRows(const ResultListModel& rows, const QString& path);

// The box's text for a failed export: the chosen file, then the step that failed and the
// system's reason.
QString ExportFailureText(const QString& path, const SaveOutcome& outcome);

}  // namespace miyoutong
