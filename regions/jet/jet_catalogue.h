#pragma once

// The system catalogue of a Jet 4 file (the table MSysObjects, whose definition is on page 2):
// one row per object of the database, of which the reader needs the user tables.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regions/jet/jet_file.h"

namespace miyoutong {

struct JetCatalogueTable {
    std::string name;  // UTF-8
    std::uint32_t definitionPage = 0;
};

// The user tables in catalogue order; nothing, noting why, when the catalogue cannot be read, lacks
// a column the reader needs, or lists more objects than Access allows or more tables than
// kJetMaximumTables.
std::optional<std::vector<JetCatalogueTable>> ReadJetCatalogue(JetFile& file);

}  // namespace miyoutong
