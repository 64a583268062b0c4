#pragma once

// A value as the reader hands it on, and the kinds of column it reads. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <variant>

namespace miyoutong {

enum class JetColumnType : std::uint8_t {
    Integer,    // Yes/No, Byte, Integer, Long Integer, AutoNumber
    Real,       // Single, Double
    Text,       // Text
    Undecoded,  // anything else (Memo, OLE, Date/Time, Currency, ...): its values are not read
};

// A value that the row holds but the reader does not decode: not Null, and not to be used.
struct JetUndecoded {
    bool operator==(const JetUndecoded&) const = default;
};

// Null, an integer, a floating-point number, a UTF-8 text, or a value not decoded.
using JetValue = std::variant<std::monostate, std::int64_t, double, std::string, JetUndecoded>;

}  // namespace miyoutong
