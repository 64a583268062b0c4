/*
 * Decodes one stored row of a table against its definition. JetRow::Open reads the column count
 * from the row's first two bytes and places the null mask at the row's end. When the table has
 * variable columns, it also checks the variable count and the offset table that sit just before
 * the mask. Stored then locates a column's bytes, or answers it from the mask alone. Value decodes
 * those bytes, while Check only runs Stored. JetRowChecks and JetRowValues both open the row and
 * pass every column through the same Stored, so Value fails only where Stored does.
 */
#include "regions/jet/jet_row.h"

#include <cstring>
#include <string>

#include "regions/jet/jet_layout.h"
#include "regions/jet/jet_text.h"

namespace miyoutong {

namespace {

// A row opens with its column count, and the fixed values start right after these two bytes, so a
// fixed column lies at 2 + its fixedOffset.
constexpr std::size_t kColumnCountBytes = 2;
// The count of variable values before the null mask, and each offset.
constexpr std::size_t kFieldBytes = 2;

// The bytes a number of this type takes; 0 for any other type, so a fixed column of such a type
// fails in Stored.
std::size_t NumberWidth(unsigned char type) {
    switch (type) {
        case jet::kByte:
            return 1;
        case jet::kInteger:
            return 2;
        case jet::kLongInteger:
        case jet::kSingle:
            return 4;
        case jet::kDouble:
            return 8;
        default:
            return 0;
    }
}

// Reads only the first NumberWidth(type) bytes, so a longer variable value keeps its leading
// bytes. Byte is unsigned, Integer and Long Integer are sign-extended, and Single is widened to
// double; Value reaches the default branch only for Double.
JetValue Number(unsigned char type, JetBytes bytes) {
    switch (type) {
        case jet::kByte:
            return std::int64_t{bytes.U8(0)};
        case jet::kInteger:
            return std::int64_t{static_cast<std::int16_t>(bytes.U16(0))};
        case jet::kLongInteger:
            return std::int64_t{static_cast<std::int32_t>(bytes.U32(0))};
        case jet::kSingle: {
            const std::uint32_t bits = bytes.U32(0);
            float real = 0;
            // memcpy reinterprets the stored bits as a float without breaking aliasing rules.
            std::memcpy(&real, &bits, sizeof real);
            return double{real};
        }
        default: {
            const std::uint64_t bits = bytes.U64(0);
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            return real;
        }
    }
}

std::string ColumnName(const JetColumnDefinition& column) {
    return "column " + column.name;
}

}  // namespace

JetColumnType JetValueType(unsigned char columnType) {
    switch (columnType) {
        case jet::kBoolean:
        case jet::kByte:
        case jet::kInteger:
        case jet::kLongInteger:
            return JetColumnType::Integer;
        case jet::kSingle:
        case jet::kDouble:
            return JetColumnType::Real;
        case jet::kText:
            return JetColumnType::Text;
        default:
            return JetColumnType::Undecoded;
    }
}

std::optional<JetRow> JetRow::Open(JetFile& file, const JetTableDefinition& table, JetBytes bytes) {
    JetRow row;
    row.bytes_ = bytes;
    row.columnCount_ = bytes.U16(0);
    // One mask bit per column, rounded up: 9 columns take 2 bytes.
    const std::size_t maskBytes = (std::size_t{row.columnCount_} + 7) / 8;
    // The mask sits at the row's very end and must leave room for the column count before it.
    if (!bytes.Has(kColumnCountBytes, maskBytes)) {
        file.Fail("a row of " + std::to_string(bytes.Size()) +
                  " bytes cannot hold the null mask of " + std::to_string(row.columnCount_) +
                  " columns");
        return std::nullopt;
    }
    row.maskStart_ = bytes.Size() - maskBytes;
    row.dataEnd_ = row.maskStart_;
    // Without variable columns there is no offset table, and the data runs up to the mask.
    if (table.variableColumnCount == 0) {
        return row;
    }
    // Needs room for the column count, the variable count and at least the end-of-data offset.
    if (row.maskStart_ < kColumnCountBytes + 2 * kFieldBytes) {
        file.Fail("a row of " + std::to_string(bytes.Size()) +
                  " bytes has no room for its variable offsets");
        return std::nullopt;
    }
    row.variableCount_ = bytes.U16(row.maskStart_ - kFieldBytes);
    // One offset per variable value plus one for the end of the data, so 3 values take 8 bytes.
    const std::size_t offsetBytes = kFieldBytes * (std::size_t{row.variableCount_} + 1);
    // Capping the variable count at the column count also keeps columnCount_ - variableCount_ in
    // Stored from wrapping.
    if (row.variableCount_ > row.columnCount_ ||
        row.maskStart_ - kFieldBytes < kColumnCountBytes + offsetBytes) {
        file.Fail("a row of " + std::to_string(bytes.Size()) + " bytes cannot hold " +
                  std::to_string(row.variableCount_) + " variable offsets");
        return std::nullopt;
    }
    // For a 20-byte row of 3 columns with one variable value: mask at 19, count at 17, offsets at
    // 15 and 13, and the data ends at 13.
    row.dataEnd_ = row.maskStart_ - kFieldBytes - offsetBytes;
    // Offsets must not decrease, must start at or after the column count and must not pass the
    // data's end, so Stored can take each length as next minus start without underflow.
    std::size_t previous = kColumnCountBytes;
    for (unsigned i = 0; i <= row.variableCount_; ++i) {
        const std::size_t offset = row.VariableOffset(i);
        if (offset < previous || offset > row.dataEnd_) {
            file.Fail("variable value " + std::to_string(i) + " of a row starts at " +
                      std::to_string(offset) + ", before the one ahead of it or past the row's " +
                      std::to_string(row.dataEnd_) + " bytes of data");
            return std::nullopt;
        }
        previous = offset;
    }
    return row;
}

unsigned JetRow::VariableOffset(unsigned index) const {
    // Offset 0 sits just before the variable count, and later ones run toward the row's start two
    // bytes apart; index variableCount_ is the end of the data.
    return bytes_.U16(maskStart_ - 2 * kFieldBytes - kFieldBytes * std::size_t{index});
}

bool JetRow::HasValue(unsigned columnNumber) const {
    const std::size_t byte = maskStart_ + columnNumber / 8;
    // Column n is bit n % 8 of mask byte n / 8, least significant first, so column 10 is bit 2 of
    // the second byte; a byte past the row's end reads as no value.
    return byte < bytes_.Size() && (bytes_.U8(byte) >> (columnNumber % 8) & 1) != 0;
}

std::optional<std::variant<JetValue, JetBytes>> JetRow::Stored(
    JetFile& file, const JetColumnDefinition& column) const {
    const bool set = HasValue(column.number);
    // A Yes/No value lives in its mask bit alone and is never Null.
    if (column.type == jet::kBoolean) {
        return JetValue(std::int64_t{set ? 1 : 0});
    }
    // A column added to the table after the row was written has no value in it.
    const bool held = column.fixedLength ? column.fixedOrdinal < columnCount_ - variableCount_
                                         : column.variableIndex < variableCount_;
    if (!set || !held) {
        return JetValue();
    }
    // Undecoded columns are answered before their bytes are located, so their storage is never
    // checked.
    if (JetValueType(column.type) == JetColumnType::Undecoded) {
        return JetValue(JetUndecoded{});
    }
    JetBytes stored;
    if (column.fixedLength) {
        const std::size_t width = NumberWidth(column.type);
        const std::size_t start = kColumnCountBytes + column.fixedOffset;
        // A fixed value must end before the variable offsets or the mask; a width of 0 marks a
        // type with no fixed width.
        if (width == 0 || start + width > dataEnd_) {
            file.Fail(ColumnName(column) + ": a fixed value at " + std::to_string(start) +
                      " runs past the row's data");
            return std::nullopt;
        }
        stored = bytes_.Sub(start, width);
    } else {
        // Open checked that these offsets are ordered and inside the data, and held keeps
        // variableIndex + 1 at most variableCount_, so the length is never negative.
        const unsigned start = VariableOffset(column.variableIndex);
        stored = bytes_.Sub(start, VariableOffset(column.variableIndex + 1) - start);
    }
    // Text may have any length, even zero. A number stored as a variable value must hold at least
    // its width, and a longer one passes.
    if (column.type != jet::kText && stored.Size() < NumberWidth(column.type)) {
        file.Fail(ColumnName(column) + ": a number of " + std::to_string(stored.Size()) + " bytes");
        return std::nullopt;
    }
    return stored;
}

// Goes through Stored just as Value does, so a column that checks is one that Value decodes.
bool JetRow::Check(JetFile& file, const JetColumnDefinition& column) const {
    return Stored(file, column).has_value();
}

std::optional<JetValue> JetRow::Value(JetFile& file, const JetColumnDefinition& column) const {
    const std::optional<std::variant<JetValue, JetBytes>> stored = Stored(file, column);
    if (!stored) {
        return std::nullopt;
    }
    // Null, Yes/No and undecoded values come back as Stored gave them.
    if (const auto* value = std::get_if<JetValue>(&*stored)) {
        return *value;
    }
    const JetBytes& bytes = std::get<JetBytes>(*stored);
    if (column.type == jet::kText) {
        return DecodeJetText(bytes.Span());
    }
    return Number(column.type, bytes);
}

bool JetRowChecks(JetFile& file, const JetTableDefinition& table, JetBytes bytes) {
    const std::optional<JetRow> row = JetRow::Open(file, table, bytes);
    if (!row) {
        return false;
    }
    // Stops at the first column that fails, leaving its reason noted on file.
    for (const JetColumnDefinition& column : table.columns) {
        if (!row->Check(file, column)) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<JetValue>> JetRowValues(JetFile& file, const JetTableDefinition& table,
                                                  JetBytes bytes) {
    const std::optional<JetRow> row = JetRow::Open(file, table, bytes);
    if (!row) {
        return std::nullopt;
    }
    std::vector<JetValue> values;
    // One value per column, in table.columns order, which is column-number order.
    values.reserve(table.columns.size());
    for (const JetColumnDefinition& column : table.columns) {
        std::optional<JetValue> value = row->Value(file, column);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

}  // namespace miyoutong
