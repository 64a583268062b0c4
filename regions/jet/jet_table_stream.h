#pragma once

// The tables read from a Jet file as one byte stream, for passing them from the process that
// reads the file to the one that uses them. Decoding trusts nothing in the stream.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regions/jet/jet_table.h"

namespace miyoutong {

// Names, values and texts within the limits of jet_table.h never need more.
inline constexpr std::size_t kJetMaximumStreamBytes =
    kJetMaximumTextBytes + kJetMaximumValues * 9 + 4 * 1024 * 1024;

std::string EncodeJetTables(const std::vector<JetTable>& tables);

// Nothing when the stream is cut short, has bytes left over, or breaks a limit of jet_table.h.
std::optional<std::vector<JetTable>> DecodeJetTables(std::string_view stream);

}  // namespace miyoutong
