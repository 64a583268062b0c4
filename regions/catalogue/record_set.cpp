/*
 * Runs one read-only SQL statement and keeps its whole result. Open prepares the statement on the
 * bound database's connection and copies every row's columns as optional strings. It finalizes the
 * statement before it returns. RowCount, FieldText and MoveNext then work only on those copies,
 * with a cursor that moves from row 0 to one past the last row. Close, which Open also runs first,
 * drops the copies but keeps the binding.
 */
#include "regions/catalogue/record_set.h"

#include <sqlite3.h>

#include <climits>
#include <string_view>

#include "regions/catalogue/region_database.h"
#include "text/text.h"

namespace miyoutong {

namespace {

// True when the text SQLite left after the first statement holds only whitespace and semicolons:
// "select 1; " passes, "select 1; select 2" does not, and an empty rest passes.
bool OnlyBlanksOrSemicolons(std::string_view rest) {
    for (char c : rest) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') {
            return false;
        }
    }
    return true;
}

}  // namespace

void RecordSet::Bind(RegionDatabase& database) {
    database_ = &database;
}

bool RecordSet::Open(const std::string& sql) {
    Close();
    if (database_ == nullptr || !database_->IsOpen()) {
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(database_->Connection(), sql.data(), static_cast<int>(sql.size()),
                           &statement, &rest) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        return false;
    }
    // A record set only reads, and runs exactly one statement.
    if (!sqlite3_stmt_readonly(statement) ||
        !OnlyBlanksOrSemicolons(std::string_view(rest, sql.data() + sql.size() - rest))) {
        sqlite3_finalize(statement);
        return false;
    }
    const int columns = sqlite3_column_count(statement);
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        // Names are lowered once here so FieldText can compare them with its lowered argument;
        // with duplicate names, the first column wins.
        names.push_back(AsciiLower(name != nullptr ? name : ""));
    }
    std::vector<std::vector<std::optional<std::string>>> rows;
    int step = SQLITE_ROW;
    // Stepping stops once INT_MAX rows are held. The step result is then still SQLITE_ROW, so the
    // open fails rather than letting RowCount's int overflow.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW && rows.size() < INT_MAX) {
        std::vector<std::optional<std::string>>& row = rows.emplace_back(columns);
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
                continue;
            }
            // SQLite needs the text fetched before its byte count, so the count is that of the
            // text form, numbers included; the copy uses the count, not a terminator.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            const int bytes = sqlite3_column_bytes(statement, i);
            row[i] = text != nullptr ? std::string(text, static_cast<std::size_t>(bytes))
                                     : std::string();
        }
    }
    // Results replace the fields only after SQLITE_DONE, so an error midway leaves the set as
    // closed as Close left it.
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
        return false;
    }
    fieldNames_ = std::move(names);
    rows_ = std::move(rows);
    current_ = 0;
    open_ = true;
    return true;
}

int RecordSet::RowCount() const {
    return open_ ? static_cast<int>(rows_.size()) : -1;
}

std::string RecordSet::FieldText(const std::string& name) const {
    if (!open_ || current_ >= rows_.size()) {
        return {};
    }
    const std::string wanted = AsciiLower(name);
    for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
        if (fieldNames_[i] == wanted) {
            return rows_[current_][i].value_or(std::string());
        }
    }
    return {};
}

void RecordSet::MoveNext() {
    if (open_ && current_ < rows_.size()) {
        ++current_;
    }
}

void RecordSet::Close() {
    open_ = false;
    fieldNames_.clear();
    rows_.clear();
    current_ = 0;
}

}  // namespace miyoutong
