#include "regions/catalogue/region_database.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

#include "regions/catalogue/region_file.h"
#include "regions/jet/jet_header.h"
#include "regions/jet/jet_reader.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

std::string QuotedName(const std::string& utf8) {
    std::string quoted = "\"";
    for (char c : Utf8ToGbk(utf8)) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The columns loaded: those whose values the reader decodes. A column it does not decode (a note
// kept as Memo, a date) is left out, so that a query naming it fails instead of reading Null.
std::vector<std::size_t> LoadedColumns(const JetTable& table) {
    std::vector<std::size_t> loaded;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].type != JetColumnType::Undecoded) {
            loaded.push_back(i);
        }
    }
    return loaded;
}

const char* DeclaredType(JetColumnType type) {
    switch (type) {
        case JetColumnType::Integer:
            return " INTEGER";
        case JetColumnType::Real:
            return " REAL";
        case JetColumnType::Text:
            return " TEXT";
        default:
            return "";
    }
}

bool Execute(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A text is bound as its GBK bytes, held in `gbk` until the row is stepped: SQLite copies them
// once then, rather than at the bind.
bool BindValue(sqlite3_stmt* insert, int index, const JetValue& value, std::string& gbk) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return sqlite3_bind_int64(insert, index, *integer) == SQLITE_OK;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return sqlite3_bind_double(insert, index, *real) == SQLITE_OK;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // GBK bytes kept as TEXT, so that they compare with the GBK texts of the queries.
        gbk = Utf8ToGbk(*text);
        return sqlite3_bind_text(insert, index, gbk.data(), static_cast<int>(gbk.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    }
    return sqlite3_bind_null(insert, index) == SQLITE_OK;
}

bool LoadTable(sqlite3* db, const JetTable& table) {
    const std::vector<std::size_t> columns = LoadedColumns(table);
    if (columns.empty()) {
        return true;
    }
    std::string create = "CREATE TABLE " + QuotedName(table.name) + " (";
    std::string insert = "INSERT INTO " + QuotedName(table.name) + " VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const JetColumn& column = table.columns[columns[i]];
        create += (i == 0 ? "" : ", ") + QuotedName(column.name) + DeclaredType(column.type);
        insert += i == 0 ? "?" : ", ?";
    }
    if (!Execute(db, create + ")")) {
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    bool loaded = true;
    std::vector<std::string> texts(columns.size());
    for (const std::vector<JetValue>& row : table.rows) {
        for (std::size_t i = 0; loaded && i < columns.size(); ++i) {
            loaded = BindValue(statement, static_cast<int>(i + 1), row[columns[i]], texts[i]);
        }
        loaded = loaded && sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        if (!loaded) {
            break;
        }
    }
    sqlite3_finalize(statement);
    return loaded;
}

// The region tables of the file at `path` in a new in-memory database; null, with `failure`
// saying why, when the file cannot be read or a region table is refused. The file's bytes and the
// rows read from them go when it returns.
sqlite3* ReadIntoMemory(const std::string& path, const std::string& password,
                        std::string& failure) {
    const std::optional<std::vector<unsigned char>> file = ReadRegionFile(path, failure);
    if (!file || !CheckJetHeader(*file, password, &failure)) {
        return nullptr;
    }
    JetReader reader;
    if (!reader.Open(*file)) {
        failure = reader.Failure();
        return nullptr;
    }
    // Only the region tables are read: another table, however damaged, is none of the lists'
    // business. A region table that cannot be read fails the open; one that is absent is not
    // loaded, and the queries on it fail as on any missing table.
    const JetTables tables = reader.ReadTables(
        std::vector<std::string>(std::begin(kRegionTableNames), std::end(kRegionTableNames)));
    if (!tables.refused.empty()) {
        failure = tables.refused.front().reason;
        return nullptr;
    }
    sqlite3* db = nullptr;
    // One thread at a time uses the connection (the UI thread, or a command's only one): it needs
    // no lock of its own around every call.
    if (sqlite3_open_v2(":memory:", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        failure = "no memory for its tables";
        return nullptr;
    }
    bool loaded = Execute(db, "BEGIN");
    for (const JetTable& table : tables.read) {
        loaded = loaded && LoadTable(db, table);
    }
    if (!loaded || !Execute(db, "COMMIT")) {
        failure = std::string("its tables could not be loaded: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Every end list looks workcityprovince's rows up by their parent key: an index on it takes each
// list straight to its rows, where a scan of the whole table for every list made a start with a
// large database slow. It holds only the rows that have a key, which is all a lookup by key can
// use: a query without one never reads through it, so its rows still come in the order they lie
// in the file, as do the rows of one key. Made only where the table and the column were loaded.
bool IndexParentKeys(sqlite3* db) {
    sqlite3_stmt* probe = nullptr;
    const bool indexable = sqlite3_prepare_v2(db, "SELECT workcitycityid FROM workcityprovince", -1,
                                              &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return !indexable || Execute(db,
                                 "CREATE INDEX parent_key ON workcityprovince (workcitycityid) "
                                 "WHERE workcitycityid IS NOT NULL");
}

}  // namespace

RegionDatabase::~RegionDatabase() {
    Close();
}

void RegionDatabase::Close() {
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool RegionDatabase::Open(const std::string& path, const std::string& password) {
    Close();
    failure_.clear();
    std::string failure;
    if (!Load(path, password, failure)) {
        failure_ = failure;
        return false;
    }
    return true;
}

bool RegionDatabase::Load(const std::string& path, const std::string& password,
                          std::string& failure) {
    sqlite3* db = ReadIntoMemory(path, password, failure);
    if (db == nullptr) {
        return false;
    }
    // Made once the file's bytes are gone, so that the index does not add to the peak of the read.
    if (!IndexParentKeys(db)) {
        failure = std::string("its tables could not be indexed: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

}  // namespace miyoutong
