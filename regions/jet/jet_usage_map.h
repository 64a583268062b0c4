#pragma once

// A table's usage map: the row, named in its table definition, that says which pages hold the
// table's rows. Either a start page and a bitmap of the pages after it, or a list of bitmap pages
// each covering its own stretch of the file.

#include <cstdint>
#include <optional>
#include <vector>

#include "regions/jet/jet_file.h"

namespace miyoutong {

// The pages the map at row pointer `map` marks, in ascending order, each once; nothing, noting
// why, when the map or a bitmap page is missing, of an unknown kind or marks a page past the end.
std::optional<std::vector<std::uint32_t>> ReadJetUsageMap(JetFile& file, std::uint32_t map);

}  // namespace miyoutong
