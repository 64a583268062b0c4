/*
 * Turns result cells, held as GBK bytes, into TSV, CSV, spreadsheet TSV or JSON lines.
 * RowFormatter keeps the style and the column tables. Start writes the optional byte-order mark
 * and the header, and Line writes one row; both send each cell through Field, which converts it to
 * UTF-8 unless the style keeps GBK, then escapes or quotes it. JSON lines skip Field and always
 * convert to UTF-8. TsvField and AppendTsvUtf8 give plain TSV escaping to callers without a
 * formatter.
 */
#include "rows/row_format.h"

#include <cstdio>

#include "text/gbk.h"

namespace miyoutong {

namespace {

// The UTF-8 encoding of U+FEFF, written only when the style asks for it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool IsGbkTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Calls `single` for every byte that stands alone and copies every two-byte GBK character whole,
// so an escape never splits one (a trail byte may be a backslash). UTF-8 never has ASCII bytes
// inside a character, so there every byte can be looked at alone.
template <typename Single>
void ForEachByte(std::string& out, std::string_view text, bool gbk, Single single) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte without a valid trail after it is handled as a single byte and may be
        // escaped.
        if (gbk && IsGbkLead(c) && i + 1 < text.size() &&
            IsGbkTrail(static_cast<unsigned char>(text[i + 1]))) {
            // Example: the bytes 0x95 0x5C are copied whole, so the 0x5C trail is not doubled as
            // if it were a backslash.
            out.append(text.substr(i, 2));
            ++i;
        } else {
            single(text[i]);
        }
    }
}

void AppendTsv(std::string& out, std::string_view text, bool gbk) {
    ForEachByte(out, text, gbk, [&out](char c) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    });
}

bool StartsAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A CSV field, or with a tab as `separator` a spreadsheet TSV field.
void AppendQuoted(std::string& out, std::string_view text, char separator, bool guard) {
    // Example in CSV with the guard on: =1,2 becomes "'=1,2", with the apostrophe inside the
    // opening quote.
    const bool apostrophe = guard && StartsAFormula(text);
    const char special[] = {separator, '"', '\r', '\n'};
    const bool quoted =
        text.find_first_of(std::string_view(special, sizeof special)) != std::string_view::npos;
    if (quoted) {
        out += '"';
    }
    if (apostrophe) {
        out += '\'';
    }
    // No quote, comma or tab can be a GBK trail byte, so bytes may be looked at alone.
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    if (quoted) {
        out += '"';
    }
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Only CSV uses a comma; Tsv and SpreadsheetTsv both use a tab.
char Separator(RowFormat format) {
    return format == RowFormat::Csv ? ',' : '\t';
}

}  // namespace

// The conversion comes first because the TSV escaping below works on UTF-8.
std::string TsvField(std::string_view gbk) {
    std::string out;
    AppendTsvUtf8(out, GbkToUtf8(gbk));
    return out;
}

void AppendTsvUtf8(std::string& out, std::string_view utf8) {
    // Runs without a byte to escape go in whole: most fields have none.
    size_t start = 0;
    // Example: a, a real tab, then b appends a, then a backslash and t, then b.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == '\t' || c == '\r' || c == '\n') {
            out.append(utf8.substr(start, i - start));
            AppendTsv(out, utf8.substr(i, 1), false);
            start = i + 1;
        }
    }
    out.append(utf8.substr(start));
}

std::string JoinLine(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += separator;
        }
        line += fields[i];
    }
    // An empty field list still yields a lone line feed.
    return line + "\n";
}

RowFormatter::RowFormatter(OutputStyle style, std::span<const std::string_view> names,
                           std::span<const std::string_view> keys,
                           std::span<const bool> fromService)
    : style_(style), names_(names), keys_(keys), fromService_(fromService) {}

std::string RowFormatter::Start() const {
    std::string out(style_.bom ? kByteOrderMark : "");
    if (style_.format == RowFormat::Jsonl) {
        return out;
    }
    std::vector<std::string> titles;
    for (const std::string_view name : names_) {
        // Titles are turned into GBK so that Field, which takes GBK, can convert them back or keep
        // them; header cells never get the formula guard.
        titles.push_back(Field(Utf8ToGbk(name), false));
    }
    return out + JoinLine(titles, Separator(style_.format));
}

std::string RowFormatter::Line(std::span<const std::string> cells) const {
    std::string line;
    if (style_.format == RowFormat::Jsonl) {
        line += '{';
        // Stops at the shorter of cells and keys, so cells beyond the last key are left out.
        for (size_t i = 0; i < cells.size() && i < keys_.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            AppendJsonString(line, keys_[i]);
            line += ':';
            AppendJsonString(line, GbkToUtf8(cells[i]));
        }
        return line + "}\n";
    }
    const char separator = Separator(style_.format);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += separator;
        }
        // A column past the end of fromService_ counts as not from the service and gets no guard.
        line += Field(cells[i], i < fromService_.size() && fromService_[i]);
    }
    return line + '\n';
}

std::string RowFormatter::Field(std::string_view gbk, bool fromService) const {
    const std::string converted = style_.gbk ? std::string(gbk) : GbkToUtf8(gbk);
    std::string out;
    if (style_.format == RowFormat::Csv || style_.format == RowFormat::SpreadsheetTsv) {
        AppendQuoted(out, converted, Separator(style_.format), fromService && !style_.rawCells);
    } else {
        // Only plain Tsv reaches here; ForEachByte keeps GBK characters whole only when the output
        // stays GBK.
        AppendTsv(out, converted, style_.gbk);
    }
    return out;
}

}  // namespace miyoutong
