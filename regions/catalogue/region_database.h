#pragma once

// The connection to the region database (数据库连接1): a password-protected Jet 4 file, read whole
// into an in-memory SQLite database when it is opened. The file is not kept open.

#include <string>
#include <string_view>

struct sqlite3;

namespace miyoutong {

// The tables the region lists read; the database holds these and no other.
inline constexpr std::string_view kRegionTableNames[] = {"workcitycity", "workcityprovince"};

class RegionDatabase {
public:
    RegionDatabase() = default;
    ~RegionDatabase();
    RegionDatabase(const RegionDatabase&) = delete;
    RegionDatabase& operator=(const RegionDatabase&) = delete;

    // Closes an open connection, then opens the Jet 4 file at `path` when the password stored in
    // it equals `password` (GBK). The region tables it has are loaded with their rows and every
    // column the reader decodes: numbers as INTEGER or REAL, Text as TEXT holding GBK bytes, Null
    // as NULL; other tables are not read. False, with Failure() saying why, on any failure:
    // missing or unreadable file, not a Jet 4 database, another password, a damaged region table.
    bool Open(const std::string& path, const std::string& password);
    void Close();

    // Why the last Open failed, in words for the user (UTF-8): "Jet 3 (Access 97) files are not
    // supported", "table 'workcityprovince' declares 12 rows and holds 204,519".
    const std::string& Failure() const { return failure_; }
    bool IsOpen() const { return db_ != nullptr; }

    // The SQLite database while open, otherwise null.
    sqlite3* Connection() const { return db_; }

private:
    bool Load(const std::string& path, const std::string& password, std::string& failure);

    sqlite3* db_ = nullptr;
    std::string failure_;
};

}  // namespace miyoutong
