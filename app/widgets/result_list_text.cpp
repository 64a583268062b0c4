/*
 * Turns the model's QString cells into ResultRows of GBK strings, one per column. For the
 * clipboard, the rows then go through the shared row formatter in tab-separated style. The
 * formatter's output is read back as UTF-8 for the clipboard, and ListedRows also feeds the file
 * export.
 */
#include "app/widgets/result_list_text.h"

#include "app/widgets/result_list_model.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

// A spreadsheet reads the clipboard's text as cells: tabs between them, a line a row.
constexpr OutputStyle kClipboardStyle{RowFormat::SpreadsheetTsv};

// Converts through UTF-8 because Utf8ToGbk takes UTF-8 bytes.
std::string ToGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ResultRow ListedRow(const ResultListModel& rows, int row) {
    ResultRow cells;
    for (int column = 0; column < kResultColumnCount; ++column) {
        // Text gives an empty string for a missing cell, so a row index out of range yields a row
        // of empty cells.
        cells[static_cast<std::size_t>(column)] = ToGbk(rows.Text(row, column));
    }
    return cells;
}

std::vector<ResultRow> ListedRows(const ResultListModel& rows) {
    std::vector<ResultRow> listed;
    listed.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        listed.push_back(ListedRow(rows, row));
    }
    return listed;
}

QString CopiedRowText(const ResultListModel& rows, int row) {
    // Line formats a single row without the header line, while ResultRowsText in CopiedListText
    // adds the header line before every row.
    return FromUtf8(ResultRowFormatter(kClipboardStyle).Line(ListedRow(rows, row)));
}

QString CopiedListText(const ResultListModel& rows) {
    return FromUtf8(ResultRowsText(kClipboardStyle, ListedRows(rows)));
}

}  // namespace miyoutong
