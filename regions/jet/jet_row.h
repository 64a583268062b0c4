#pragma once

// A row of a Jet 4 table as stored: its column count, the fixed-length values after it, the
// variable-length values, their offsets (last first, ending with the end of the data and their
// count) and the null mask at the very end, a bit per column number, set for a value.

#include <optional>
#include <variant>
#include <vector>

#include "regions/jet/jet_bytes.h"
#include "regions/jet/jet_file.h"
#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_value.h"

namespace miyoutong {

// How the reader hands on values of a column type. Values of an Undecoded column are not read,
// not even where they lie (Memo and OLE values on long-value pages): a value the row holds reads
// as JetUndecoded, one it does not hold as Null.
JetColumnType JetValueType(unsigned char columnType);

class JetRow {
public:
    // `bytes` laid out as a row of `table`; nothing, noting why, when its null mask or variable
    // offsets do not fit in it or the offsets run backwards or past its data.
    static std::optional<JetRow> Open(JetFile& file, const JetTableDefinition& table,
                                      JetBytes bytes);

    // The value of `column`; Null for a column the row does not hold. Nothing, noting why, when
    // the value does not lie inside the row's data.
    std::optional<JetValue> Value(JetFile& file, const JetColumnDefinition& column) const;
    // What Value() checks, without decoding the value: false, noting why, where it gives nothing.
    bool Check(JetFile& file, const JetColumnDefinition& column) const;

private:
    JetRow() = default;

    // The value of `column` where the row gives it without its bytes (Null, Yes/No, a value not
    // decoded), else the bytes it is stored in; nothing, noting why, when they do not lie inside
    // the row's data.
    std::optional<std::variant<JetValue, JetBytes>> Stored(JetFile& file,
                                                           const JetColumnDefinition& column) const;

    bool HasValue(unsigned columnNumber) const;
    unsigned VariableOffset(unsigned index) const;

    JetBytes bytes_;
    unsigned columnCount_ = 0;
    unsigned variableCount_ = 0;
    std::size_t maskStart_ = 0;
    std::size_t dataEnd_ = 0;  // where the variable offsets (or the null mask) begin
};

// Every value of the row `bytes` of `table`, in column order; nothing, noting why, when the row
// does not open or a value does not lie inside it.
std::optional<std::vector<JetValue>> JetRowValues(JetFile& file, const JetTableDefinition& table,
                                                  JetBytes bytes);
// Whether JetRowValues reads the row, found without decoding its values; false, noting why, where
// it does not.
bool JetRowChecks(JetFile& file, const JetTableDefinition& table, JetBytes bytes);

}  // namespace miyoutong
