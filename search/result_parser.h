#pragma once

// Turns the member block of one result page into rows of the result list.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_surface.h"
#include "controls/result_columns.h"
#include "search/regex_holder.h"

namespace miyoutong {

// The texts of one member entry for the list's columns taken from the page, in GBK.
using MemberTexts = std::array<std::string, kPageColumns.size()>;

// Matches the member-entry pattern over the block (GBK): the texts of every whole entry, in page
// order. An empty holder, an empty block or a block without a whole entry gives none. When
// matching gives up on a runaway attempt the entries found before it stay.
std::vector<MemberTexts> MatchResultBlock(const RegexHolder& regex, std::string_view block);

// Appends one row per entry, each written whole before the next: index, member ID, nickname,
// age, region, integrity value, photo URL, download state; after each row the count label shows
// the list's total. The rows reach the window in batches of at most a hundred, each one hand-off.
void AppendResultRows(ControlSurface& controls, const std::vector<MemberTexts>& entries);

// MatchResultBlock, then AppendResultRows.
void ParseResultBlock(ControlSurface& controls, const RegexHolder& regex, std::string_view block);

}  // namespace miyoutong
