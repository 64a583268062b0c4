#pragma once

// Reads the tables of a Jet 4 file in the helper executable miyoutong-jet-reader, so that a
// hostile file that crashes or stalls libmdb costs a failed read instead of the program.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regions/jet/jet_table.h"

namespace miyoutong {

// Time the helper gets before it is killed; the shipped database takes a few milliseconds.
inline constexpr std::chrono::milliseconds kJetReadDeadline{3000};

inline constexpr std::string_view kJetReaderFileName = "miyoutong-jet-reader";

// Where the helper is looked for, in order: beside the running executable (the program's folder,
// where data.db lies too), then where the build put it (tests and tools run in the build tree).
std::vector<std::string> JetReaderCandidates(const std::string& executableDirectory);

// The first candidate that is an executable regular file.
std::optional<std::string> FindJetReader(const std::vector<std::string>& candidates);

// `file` must have passed ReadJetHeader. Nothing when the file is damaged, or the helper is
// missing, dies, runs out of its memory allowance or does not finish within kJetReadDeadline.
std::optional<std::vector<JetTable>> ReadJetTablesIsolated(std::span<const unsigned char> file);

// The same with the helper at `helperPath`.
std::optional<std::vector<JetTable>> ReadJetTablesWith(const std::string& helperPath,
                                                       std::span<const unsigned char> file);

}  // namespace miyoutong
