/*
 * Packs a list of Jet tables into one byte string and reads it back, refusing any stream that does
 * not match the layout. EncodeJetTables writes a start marker and a table count. For each table it
 * writes the name, the columns with one type byte each, a row count, and every value as a tag byte
 * plus payload, with all integers little-endian; an end marker closes the stream. DecodeJetTables
 * walks the same layout with a Reader that checks every read against the bytes left. One Reader
 * serves every table of a stream, so its value count caps the whole stream, not each table.
 */
#include "regions/jet/jet_table_stream.h"

#include <cstdint>
#include <cstring>

namespace miyoutong {

namespace {

constexpr std::string_view kStart = "JTS1";
constexpr std::string_view kEnd = "JTS.";
// Caps table and column names on decode; text values are bounded only by the bytes left in the
// stream.
constexpr std::size_t kMaximumNameBytes = 1024;

// One of these bytes comes before each value; the decoder refuses any tag above kText.
enum Tag : std::uint8_t { kNull, kInteger, kReal, kText };

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// A 32-bit byte count, then the bytes unchanged, which is the form Reader::Text expects.
void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    // Consumes the literal only when all of it is present; a short tail makes substr shorter, the
    // compare fails, and pos_ stays where it was.
    bool Literal(std::string_view expected) {
        if (in_.substr(pos_, expected.size()) != expected) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }

    bool U8(std::uint8_t& value) {
        if (Left() < 1) {
            return false;
        }
        value = static_cast<std::uint8_t>(in_[pos_++]);
        return true;
    }

    bool U32(std::uint32_t& value) {
        std::uint64_t wide = 0;
        if (!Unsigned(4, wide)) {
            return false;
        }
        value = static_cast<std::uint32_t>(wide);
        return true;
    }

    bool U64(std::uint64_t& value) { return Unsigned(8, value); }

    // Refuses a length over `maximum` or over the bytes left before copying anything, so a large
    // stated length never reads past the input.
    bool Text(std::string& text, std::size_t maximum) {
        std::uint32_t size = 0;
        if (!U32(size) || size > maximum || size > Left()) {
            return false;
        }
        text.assign(in_.substr(pos_, size));
        pos_ += size;
        return true;
    }

    std::size_t Left() const { return in_.size() - pos_; }

    // Counts values against kJetMaximumValues.
    bool TakeValues(std::size_t count) {
        // Subtracting instead of adding keeps the check from overflowing when count is huge.
        if (count > kJetMaximumValues - values_) {
            return false;
        }
        values_ += count;
        return true;
    }

private:
    // Assembles the bytes little-endian, matching what PutU32 and PutU64 write.
    bool Unsigned(int bytes, std::uint64_t& value) {
        if (Left() < static_cast<std::size_t>(bytes)) {
            return false;
        }
        value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(in_[pos_ + i])} << (8 * i);
        }
        pos_ += bytes;
        return true;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
};

bool DecodeValue(Reader& reader, JetValue& value) {
    std::uint8_t tag = 0;
    if (!reader.U8(tag)) {
        return false;
    }
    switch (tag) {
        case kNull:
            value = std::monostate{};
            return true;
        case kInteger: {
            std::uint64_t bits = 0;
            if (!reader.U64(bits)) {
                return false;
            }
            // Casting back to signed restores the two's-complement integer that the encoder cast
            // to unsigned.
            value = static_cast<std::int64_t>(bits);
            return true;
        }
        case kReal: {
            std::uint64_t bits = 0;
            if (!reader.U64(bits)) {
                return false;
            }
            double real = 0;
            // memcpy moves the bit pattern unchanged, so a NaN or a negative zero comes back as
            // written.
            std::memcpy(&real, &bits, sizeof real);
            value = real;
            return true;
        }
        case kText: {
            std::string text;
            if (!reader.Text(text, reader.Left())) {
                return false;
            }
            value = std::move(text);
            return true;
        }
        default:
            return false;
    }
}

// A table needs at least one column; with none, the row bound below would divide by zero.
bool DecodeTable(Reader& reader, JetTable& table) {
    std::uint32_t columnCount = 0;
    if (!reader.Text(table.name, kMaximumNameBytes) || !reader.U32(columnCount) ||
        columnCount == 0 || columnCount > kJetMaximumColumns) {
        return false;
    }
    table.columns.resize(columnCount);
    for (JetColumn& column : table.columns) {
        std::uint8_t type = 0;
        if (!reader.Text(column.name, kMaximumNameBytes) || !reader.U8(type) ||
            type > static_cast<std::uint8_t>(JetColumnType::Other)) {
            return false;
        }
        column.type = static_cast<JetColumnType>(type);
    }
    std::uint32_t rowCount = 0;
    // Every value takes at least its tag byte.
    if (!reader.U32(rowCount) || rowCount > reader.Left() / columnCount ||
        !reader.TakeValues(std::size_t{rowCount} * columnCount)) {
        return false;
    }
    // Example: with 30 bytes left and 4 columns at most 7 rows pass, since each value takes at
    // least its tag byte. TakeValues then counts those 28 values against the limit shared by all
    // tables.
    table.rows.resize(rowCount);
    for (std::vector<JetValue>& row : table.rows) {
        row.resize(columnCount);
        for (JetValue& value : row) {
            if (!DecodeValue(reader, value)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::string EncodeJetTables(const std::vector<JetTable>& tables) {
    std::string out(kStart);
    PutU32(out, static_cast<std::uint32_t>(tables.size()));
    for (const JetTable& table : tables) {
        PutText(out, table.name);
        PutU32(out, static_cast<std::uint32_t>(table.columns.size()));
        for (const JetColumn& column : table.columns) {
            PutText(out, column.name);
            // The column type is written as its enumerator's byte; the decoder refuses values
            // above JetColumnType::Other.
            out += static_cast<char>(column.type);
        }
        PutU32(out, static_cast<std::uint32_t>(table.rows.size()));
        // Each row must hold as many values as there are columns, because no row length is written
        // and the decoder reads exactly columnCount values per row.
        for (const std::vector<JetValue>& row : table.rows) {
            for (const JetValue& value : row) {
                if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                    out += static_cast<char>(kInteger);
                    PutU64(out, static_cast<std::uint64_t>(*integer));
                } else if (const auto* real = std::get_if<double>(&value)) {
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, real, sizeof bits);
                    out += static_cast<char>(kReal);
                    PutU64(out, bits);
                } else if (const auto* text = std::get_if<std::string>(&value)) {
                    out += static_cast<char>(kText);
                    PutText(out, *text);
                } else {
                    // Any other alternative, JetUndecoded included, is written as the null tag.
                    out += static_cast<char>(kNull);
                }
            }
        }
    }
    out += kEnd;
    return out;
}

std::optional<std::vector<JetTable>> DecodeJetTables(std::string_view stream) {
    Reader reader(stream);
    std::uint32_t tableCount = 0;
    // A table takes at least its name length, column count, one column and row count.
    if (!reader.Literal(kStart) || !reader.U32(tableCount) || tableCount > reader.Left() / 17) {
        return std::nullopt;
    }
    // Allocation comes only after the bound, so a large stated count cannot reserve much memory.
    // The least one table can occupy is 4 + 4 + 4 + 1 + 4 = 17 bytes.
    std::vector<JetTable> tables(tableCount);
    for (JetTable& table : tables) {
        if (!DecodeTable(reader, table)) {
            return std::nullopt;
        }
    }
    // Bytes after the end marker also fail the decode, so the stream must be exactly one encoding.
    if (!reader.Literal(kEnd) || reader.Left() != 0) {
        return std::nullopt;
    }
    return tables;
}

}  // namespace miyoutong
