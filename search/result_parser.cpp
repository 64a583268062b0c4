#include "search/result_parser.h"

#include <algorithm>
#include <string>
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

const ParserTexts& Texts() {
    static const ParserTexts texts;
    return texts;
}

// The most rows one hand-off to the window carries: a page holds 20, and a block of thousands
// still reaches the window in pieces that each take it a few milliseconds.
constexpr std::size_t kRowsPerBatch = 100;

MemberTexts TextsOf(RegexHolder::Groups groups) {
    MemberTexts texts;
    for (size_t i = 0; i < kPageColumns.size(); ++i) {
        const auto group = static_cast<size_t>(kPageColumns[i].group);
        texts[i] = Utf8ToGbk(group < groups.size() ? groups[group] : std::string_view());
    }
    return texts;
}

void AppendRow(ControlSurface& controls, const MemberTexts& entry) {
    const ParserTexts& texts = Texts();
    const int count = controls.RowCount();
    const int row = controls.InsertRow(count, DecimalText(count));
    for (size_t i = 0; i < entry.size(); ++i) {
        controls.SetCellText(row, kPageColumns[i].index, entry[i]);
    }
    controls.SetCellText(
        row, kColumnDownloadState,
        controls.CheckState(Control::选择框2) != 0 ? texts.waiting : texts.forbidden);
    const int gender = controls.ComboSelection(Control::组合框_性别);
    if (gender == kGenderIndexWomen || gender == kGenderIndexMen) {
        controls.SetCaption(Control::标签11,
                            texts.countPrefix + DecimalText(controls.RowCount()) +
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
    regex.ForEachMatch(
        text, [&](RegexHolder::Groups groups) { entries.push_back(TextsOf(groups)); },
        RegexHolder::Subject::ValidUtf8);
    return entries;
}

void AppendResultRows(ControlSurface& controls, const std::vector<MemberTexts>& entries) {
    for (std::size_t first = 0; first < entries.size(); first += kRowsPerBatch) {
        const std::size_t end = std::min(entries.size(), first + kRowsPerBatch);
        controls.RunBatch([&](ControlSurface& window) {
            for (std::size_t i = first; i < end; ++i) {
                AppendRow(window, entries[i]);
            }
        });
    }
}

void ParseResultBlock(ControlSurface& controls, const RegexHolder& regex, std::string_view block) {
    AppendResultRows(controls, MatchResultBlock(regex, block));
}

}  // namespace miyoutong
