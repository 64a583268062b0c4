#include "search/result_parser.h"

#include <array>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/text.h"
#include "search/member_entry_pattern.h"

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

// The texts of one entry for the result list columns taken from the page, in GBK.
using EntryTexts = std::array<std::string, kPageColumns.size()>;

// The most rows one hand-off to the window carries: a page holds 20, and a block of thousands
// still reaches the window in pieces that each take it a few milliseconds.
constexpr std::size_t kRowsPerBatch = 100;

EntryTexts TextsOf(RegexHolder::Groups groups) {
    EntryTexts texts;
    for (size_t i = 0; i < kPageColumns.size(); ++i) {
        const auto group = static_cast<size_t>(kPageColumns[i].group);
        texts[i] = Utf8ToGbk(group < groups.size() ? groups[group] : std::string_view());
    }
    return texts;
}

void AppendRow(ControlSurface& controls, const EntryTexts& entry) {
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

// Writes the rows found so far in one hand-off to the window.
void AppendRows(ControlSurface& controls, std::vector<EntryTexts>& entries) {
    if (entries.empty()) {
        return;
    }
    controls.RunBatch([&entries](ControlSurface& window) {
        for (const EntryTexts& entry : entries) {
            AppendRow(window, entry);
        }
    });
    entries.clear();
}

}  // namespace

void ParseResultBlock(ControlSurface& controls, const RegexHolder& regex, std::string_view block) {
    if (block.empty() || regex.Empty()) {
        return;
    }
    // Matching works on characters; the conversion keeps bytes that are not GBK as private-use
    // characters, so every group turns back into exactly the bytes of the page. Its output is
    // valid UTF-8 whatever the block holds, so the matcher need not check it again.
    const std::string text = GbkToUtf8(block);
    // Matching stays on the worker; the window gets the rows a batch at a time.
    std::vector<EntryTexts> entries;
    entries.reserve(kRowsPerBatch);
    regex.ForEachMatch(
        text,
        [&](RegexHolder::Groups groups) {
            entries.push_back(TextsOf(groups));
            if (entries.size() == kRowsPerBatch) {
                AppendRows(controls, entries);
            }
        },
        RegexHolder::Subject::ValidUtf8);
    AppendRows(controls, entries);
}

}  // namespace miyoutong
