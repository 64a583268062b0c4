#pragma once

// The rows of a table read from a Jet file, kept as where each lies in the file and decoded when
// used. A place takes 4 bytes, and every row takes a row offset and at least 2 bytes of a data page
// for itself, so the rows of any file take no more memory than the file, however many there are
// and whatever they hold. The reader checked each row as decoding checks it, so it decodes as it
// checked then: the file must outlive the rows, unchanged.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "regions/jet/jet_table_definition.h"
#include "regions/jet/jet_value.h"

namespace miyoutong {

class JetRows {
public:
    // Reaches the rows in order, each decoded as it is reached.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::vector<JetValue>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::vector<JetValue>;

        Iterator(const JetRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        std::vector<JetValue> operator*() const { return (*rows_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const JetRows* rows_;
        std::size_t index_;
    };
    using const_iterator = Iterator;

    JetRows() = default;
    JetRows(std::span<const unsigned char> file, JetTableDefinition definition);

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    // The values of row `index` (std::out_of_range past the last), one per column of the table.
    std::vector<JetValue> operator[](std::size_t index) const;
    std::vector<JetValue> front() const { return (*this)[0]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    // The same values, row for row.
    bool operator==(const JetRows& other) const;

    // For the reader: room for `count` rows; a row checked, by the data page its bytes lie on and
    // its index in that page's row offset table; no rows at all.
    void Reserve(std::size_t count) { places_.reserve(count); }
    void Add(std::uint32_t page, unsigned index);
    void Clear() { places_ = {}; }

private:
    std::span<const unsigned char> file_;
    JetTableDefinition definition_;
    std::vector<std::uint32_t> places_;  // page << kIndexBits | index
};

}  // namespace miyoutong
