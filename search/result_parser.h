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

// What the rows' texts depend on besides the entries. The options are locked while a search runs
// and only the search adds rows, so a walk reads this once, at its start.
struct ResultListState {
    int rows = 0;                 // in the result list
    bool downloadTicked = false;  // 选择框2
    int genderIndex = 0;          // of 组合框_性别
};

// One read of the window.
ResultListState ReadResultListState(ControlSurface& controls);

// Appends one row per entry, each written whole before the next: index, member ID, nickname,
// age, region, integrity value, photo URL, download state; after each row the count label shows
// the list's total. The rows go to the window as writes in one piece; `state.rows` counts them.
void AppendResultRows(ControlSurface& controls, ResultListState& state,
                      const std::vector<MemberTexts>& entries);

// ReadResultListState, MatchResultBlock, then AppendResultRows.
void ParseResultBlock(ControlSurface& controls, const RegexHolder& regex, std::string_view block);

}  // namespace miyoutong
