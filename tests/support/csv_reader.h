#pragma once

// Reads delimited text as a spreadsheet does (RFC 4180): fields between separators, a field in
// quotes may hold separators, quotes (doubled) and line breaks; a record ends at LF or CR LF
// outside quotes. A byte-order mark at the start is skipped. The reader is the tests' own, so
// that what the program writes is read back by code that shares nothing with the writer.

#include <string>
#include <string_view>
#include <vector>

namespace miyoutong::testing_support {

using CsvRecord = std::vector<std::string>;

inline std::vector<CsvRecord> ReadDelimited(std::string_view text, char separator = ',') {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == separator) {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 1 : 0;
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace miyoutong::testing_support
