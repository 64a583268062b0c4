/*
 * Turns a GBK member block into the column texts of each entry, matching on a UTF-8 copy and
 * converting each capture back to GBK, then writes those texts as rows of the result list. The row
 * writes for a page are gathered in one WriteBatch and posted to the window at once. The list
 * state, read beforehand, supplies the row numbering, the download-state text and the count label.
 */
#include "search/result_parser.h"

#include <string>
#include <utility>
#include <vector>

#include "search/member_entry_pattern.h"
#include "text/gbk.h"
#include "text/text.h"

namespace miyoutong {

namespace {

struct ParserTexts {
    std::string waiting = Gbk("等待下载");
    std::string forbidden = Gbk("禁止下载");
    std::string countPrefix = Gbk("已搜索到：");
    std::string women = Gbk("个美女");
    std::string men = Gbk("个帅哥");
};

// The texts are built once, on first use, so the GBK conversions are not repeated for every row.
const ParserTexts& Texts() {
    static const ParserTexts texts;
    return texts;
}

MemberTexts TextsOf(RegexHolder::Groups groups) {
    MemberTexts texts;
    for (size_t i = 0; i < kPageColumns.size(); ++i) {
        // kPageColumns maps each list column to a capture group. A group beyond those the match
        // produced gives empty text.
        const auto group = static_cast<size_t>(kPageColumns[i].group);
        texts[i] = Utf8ToGbk(group < groups.size() ? groups[group] : std::string_view());
    }
    return texts;
}

void AppendRow(WriteBatch& writes, ResultListState& state, const MemberTexts& entry) {
    const ParserTexts& texts = Texts();
    // The row index doubles as the row's first cell. With 3 rows present, the new row is 3 and
    // shows "3", and the count label then reads 4.
    const int row = state.rows++;
    writes.InsertRow(row, DecimalText(row));
    for (size_t i = 0; i < entry.size(); ++i) {
        writes.SetCellText(row, kPageColumns[i].index, entry[i]);
    }
    writes.SetCellText(row, kColumnDownloadState,
                       state.downloadTicked ? texts.waiting : texts.forbidden);
    const int gender = state.genderIndex;
    // Any other gender index leaves the count label as it is.
    if (gender == kGenderIndexWomen || gender == kGenderIndexMen) {
        writes.SetCaption(Control::标签11,
                          texts.countPrefix + DecimalText(state.rows) +
                              (gender == kGenderIndexWomen ? texts.women : texts.men));
    }
}

}  // namespace

std::vector<MemberTexts> MatchResultBlock(const RegexHolder& regex, std::string_view block) {
    std::vector<MemberTexts> entries;
    if (block.empty() || regex.Empty()) {
        return entries;
    }
    // Matching works on characters; the conversion keeps bytes that are not GBK as private-use
    // characters, so every group turns back into exactly the bytes of the page. Its output is
    // valid UTF-8 whatever the block holds, so the matcher need not check it again.
    const std::string text = GbkToUtf8(block);
    // However the run ends, the entries visited before it ended are kept and returned.
    regex.ForEachMatch(
        text, [&](RegexHolder::Groups groups) { entries.push_back(TextsOf(groups)); },
        RegexHolder::Subject::ValidUtf8);
    return entries;
}

ResultListState ReadResultListState(ControlSurface& controls) {
    ResultListState state;
    controls.ReadTogether([&state](ControlSurface& window) {
        state.rows = window.RowCount();
        // Any non-zero check state counts as ticked.
        state.downloadTicked = window.CheckState(Control::选择框2) != 0;
        state.genderIndex = window.ComboSelection(Control::组合框_性别);
    });
    return state;
}

void AppendResultRows(ControlSurface& controls, ResultListState& state,
                      const std::vector<MemberTexts>& entries) {
    if (entries.empty()) {
        return;
    }
    WriteBatch writes;
    for (const MemberTexts& entry : entries) {
        AppendRow(writes, state, entry);
    }
    // All rows of the page go to the window as one write.
    controls.Post(std::move(writes));
}

void ParseResultBlock(ControlSurface& controls, const RegexHolder& regex, std::string_view block) {
    ResultListState state = ReadResultListState(controls);
    AppendResultRows(controls, state, MatchResultBlock(regex, block));
}

}  // namespace miyoutong
