#pragma once

// A table as read from a Jet file, before it is loaded into SQLite. Names and texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace miyoutong {

// Limits far above any region database (a few hundred kilobytes, a few thousand values) that keep
// a hostile file from taking the program's memory.
inline constexpr std::size_t kJetMaximumFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kJetMaximumColumns = 255;  // Jet's own limit
inline constexpr std::size_t kJetMaximumTables = 256;
// The rows of one read (all the tables it reads) may take the file's size and this much besides,
// counted as JetRowBytes counts them; with the reader's other needs a read stays within twice the
// file's size and a mebibyte.
inline constexpr std::size_t kJetRowBytesBeyondFile = 256 * 1024;

enum class JetColumnType : std::uint8_t {
    Integer,    // Yes/No, Byte, Integer, Long Integer, AutoNumber
    Real,       // Single, Double
    Text,       // Text
    Undecoded,  // anything else (Memo, OLE, Date/Time, Currency, ...): its values are not read
};

struct JetColumn {
    std::string name;
    JetColumnType type = JetColumnType::Undecoded;
    unsigned char jetType = 0;  // the column type byte of the table definition
};

// A value that the row holds but the reader does not decode: not Null, and not to be used.
struct JetUndecoded {
    bool operator==(const JetUndecoded&) const = default;
};

// Null, an integer, a floating-point number, a UTF-8 text, or a value not decoded.
using JetValue = std::variant<std::monostate, std::int64_t, double, std::string, JetUndecoded>;

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<JetValue>> rows;  // in stored order; one value per column
};

// The Jet type of a column the reader does not decode, in words ("Memo", "Date/Time", "type 0x13").
std::string JetTypeName(unsigned char jetType);

// Why the value of `column` cannot be had, for a caller that asks for it: "column 'note' of table
// 'x' is a Memo column, which the reader does not decode".
std::string JetUndecodedReason(const JetTable& table, const JetColumn& column);

}  // namespace miyoutong
