/*
 * Writes the model's rows to a file. The path's extension picks tab-separated or CSV cells, and
 * the rows pass as GBK text through the shared row writer and ToBytes. The result is saved
 * atomically under the path's native form, and a failure is worded for a message box.
 */
#include "app/widgets/result_list_export.h"

#include <QDir>

#include "app/widgets/result_list_text.h"
#include "text/gbk.h"

namespace miyoutong {

OutputStyle ExportStyle(const QString& path) {
    const bool tabs = path.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive) ||
                      path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    // Only the first member depends on the path: "list.TXT" gives SpreadsheetTsv and "list.xlsx"
    // gives Csv, while the other two members are fixed.
    return {tabs ? RowFormat::SpreadsheetTsv : RowFormat::Csv, false, true};
}

QString ExportFileName(const QDateTime& searchTime) {
    return QStringLiteral("搜索结果_") + searchTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".csv");
}

SaveOutcome ExportListedRows(const ResultListModel& rows, const QString& path) {
    const std::string text = ResultRowsText(ExportStyle(path), ListedRows(rows));
    // The system's own separators, so that a failure names the file as the user knows it.
    return SaveFileAtomically(QDir::toNativeSeparators(path).toStdString(), ToBytes(text));
}

QString ExportFailureText(const QString& path, const SaveOutcome& outcome) {
    return QStringLiteral("导出失败：") + QDir::toNativeSeparators(path) + QStringLiteral("\n") +
           QString::fromUtf8(GbkToUtf8(SaveFailureTextGbk(outcome)));
}

}  // namespace miyoutong
