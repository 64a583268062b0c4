#pragma once

// How result rows are written as text, by the CLI and by the window's copy and export:
// tab-separated, CSV, tab-separated for a spreadsheet, or JSON lines, in UTF-8 or GBK.
//
// TSV: fields joined by tabs, one line a row; inside a field a backslash, tab, CR and LF are
// written as \\, \t, \r and \n, since a field may hold any byte.
// CSV: a field holding a comma, quote, CR or LF is quoted, its quotes doubled. A field taken from
// the service that starts with =, +, -, @, a tab or a CR gets a leading apostrophe, so that a
// spreadsheet shows it as text instead of running it as a formula (unless rawCells).
// Spreadsheet TSV: what a spreadsheet puts on the clipboard for cells and reads back from it:
// fields joined by tabs, quoted as in CSV where one holds a tab, quote, CR or LF, and guarded as
// in CSV. A backslash stays a backslash (a Windows path in the saved-path column).
// JSON lines: one object a row with named string fields; always UTF-8.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace miyoutong {

enum class RowFormat { Tsv, Csv, SpreadsheetTsv, Jsonl };

struct OutputStyle {
    RowFormat format = RowFormat::Tsv;
    bool gbk = false;       // write the page's GBK bytes instead of UTF-8
    bool bom = false;       // start with a UTF-8 byte-order mark
    bool rawCells = false;  // no apostrophe before a cell that a spreadsheet would run
};

// A GBK field as UTF-8 for a tab-separated line.
std::string TsvField(std::string_view gbk);

// Appends a UTF-8 field for a tab-separated line, escaped as above.
void AppendTsvUtf8(std::string& out, std::string_view utf8);

// The fields joined by `separator`, then a line feed.
std::string JoinLine(const std::vector<std::string>& fields, char separator);

// Turns rows of GBK cells into lines of the chosen format.
class RowFormatter {
public:
    // `names`: the column titles (UTF-8) for the header line; `keys`: the JSON field names;
    // `fromService`: whether each column holds text taken from the service.
    RowFormatter(OutputStyle style, std::span<const std::string_view> names,
                 std::span<const std::string_view> keys, std::span<const bool> fromService);

    // What the output starts with: the byte-order mark and the header line, as chosen.
    std::string Start() const;
    // One row (GBK cells, one a column) as a line.
    std::string Line(std::span<const std::string> cells) const;

private:
    std::string Field(std::string_view gbk, bool fromService) const;

    OutputStyle style_;
    std::span<const std::string_view> names_;
    std::span<const std::string_view> keys_;
    std::span<const bool> fromService_;
};

}  // namespace miyoutong
