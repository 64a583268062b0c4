// The result block parser on blocks of 20, 200 and 2,000 entries of the fixture page, GBK
// conversions included. Three figures per size:
//   BM_ParseToMemorySurface  parse and write every row into MemoryControlSurface;
//   BM_ParseToCountingSurface  parse with a surface that only counts (the parser's own cost);
//   BM_MatchOnly  the regex over the already converted block, no conversion, no rows (as the
//                 parser matches: the converted text is not checked for valid UTF-8 again).
// Hostile blocks follow, for the time they take.

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "controls/memory_control_surface.h"
#include "search/page_cut.h"
#include "search/regex_holder.h"
#include "search/result_parser.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

// The fixture page holds 20 entries, so Block repeats it entries / 20 times: 200 entries are 10
// copies and 2,000 are 100.
constexpr int kFixtureEntries = 20;

// Read in binary mode so the GBK bytes reach the cutter unchanged, with no newline translation;
// only the member block is kept, not the whole page.
std::string FixtureBlock() {
    std::ifstream file(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return CutMemberBlock(page);
}

// The fixture's 20 entries repeated to `entries` entries.
const std::string& Block(int entries) {
    // One cached copy per size: 20 goes to slot 0, 200 to slot 1, and any other size to slot 2. A
    // slot is built on its first request and then reused by every benchmark of that size.
    static const std::string one = FixtureBlock();
    static std::string blocks[3];
    std::string& block = blocks[entries == 20 ? 0 : entries == 200 ? 1 : 2];
    if (block.empty()) {
        for (int i = 0; i < entries / kFixtureEntries; ++i) {
            block += one;
        }
    }
    return block;
}

// The holder is made and Create is called on the first call only, since a function-local static
// initializer runs once. Every later benchmark gets the same holder, which is never deleted.
const RegexHolder& Regex() {
    static const RegexHolder* regex = [] {
        auto* holder = new RegexHolder;
        holder->Create();
        return holder;
    }();
    return *regex;
}

// Counts rows and does nothing else.
class CountingSurface : public ControlSurface {
public:
    // Batched writes are applied straight to this surface, so a parser that posts batches is
    // counted the same as one that writes directly.
    void Post(WriteBatch writes) override { writes.ApplyTo(*this); }
    // Returns 2, the same index that BM_ParseToMemorySurface selects in the gender box, so both
    // surfaces give the parser the same choice.
    int ComboSelection(Control) override { return 2; }
    int ComboItemValue(Control, int) override { return -1; }
    void ComboAddItem(Control, const std::string&, int) override {}
    void ComboClear(Control) override {}
    void ComboSelect(Control, int) override {}
    int ComboItemCount(Control) override { return 0; }
    std::string ComboItemText(Control, int) override { return {}; }
    int CheckState(Control) override { return 1; }
    void SetChecked(Control, bool) override {}
    void SetEnabled(Control, bool) override {}
    bool IsEnabled(Control) override { return true; }
    // Text writes only add their sizes to `bytes`, which DoNotOptimize later reads so the writes
    // are not dropped.
    void SetCaption(Control, const std::string& text) override { bytes += text.size(); }
    std::string Caption(Control) override { return {}; }
    void SetPicture(const Bytes&) override {}
    int RowCount() override { return rows; }
    void InsertRow(int, const std::string&) override { ++rows; }
    std::string CellText(int, int) override { return {}; }
    void SetCellText(int, int, const std::string& text) override { bytes += text.size(); }
    void DeleteAllRows() override { rows = 0; }
    int RowSelection() override { return -1; }
    int ShowMessage(const std::string&, int, const std::optional<std::string>&) override {
        return kMessageResultOk;
    }
    void HandlePendingEvents() override {}
    void OpenAddress(const std::string&) override {}
    std::string ProgramDirectory() override { return {}; }
    void ReadTogether(const std::function<void(ControlSurface&)>& reads) override { reads(*this); }

    int rows = 0;
    size_t bytes = 0;
};

// Bytes per second are counted over the GBK block. kIsRate divides entries by elapsed time: 50
// iterations of 2,000 entries in one second report 100,000 entries/s.
void SetRates(benchmark::State& state, size_t blockBytes, int entries) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(blockBytes));
    state.counters["entries/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * entries, benchmark::Counter::kIsRate);
}

void BM_ParseToMemorySurface(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& block = Block(entries);
    MemoryControlSurface controls;
    // Three items with index 2 selected, matching what CountingSurface reports for the gender box.
    controls.ComboAddItem(Control::组合框_性别, "a");
    controls.ComboAddItem(Control::组合框_性别, "b");
    controls.ComboAddItem(Control::组合框_性别, "c");
    controls.ComboSelect(Control::组合框_性别, 2);
    for (auto _ : state) {
        ParseResultBlock(controls, Regex(), block);
        // A parse that writes any other number of rows ends the run with an error instead of
        // reporting a rate for different work.
        if (controls.RowCount() != entries) {
            state.SkipWithError("wrong row count");
            break;
        }
        // Emptied so that the next pass inserts its rows from index 0 again.
        controls.DeleteAllRows();
    }
    SetRates(state, block.size(), entries);
}
BENCHMARK(BM_ParseToMemorySurface)->Arg(20)->Arg(200)->Arg(2000);

void BM_ParseToCountingSurface(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& block = Block(entries);
    CountingSurface controls;
    for (auto _ : state) {
        ParseResultBlock(controls, Regex(), block);
        if (controls.rows != entries) {
            state.SkipWithError("wrong row count");
            break;
        }
        // Only the row count is reset; `bytes` keeps growing over every iteration.
        controls.rows = 0;
    }
    benchmark::DoNotOptimize(controls.bytes);
    SetRates(state, block.size(), entries);
}
BENCHMARK(BM_ParseToCountingSurface)->Arg(20)->Arg(200)->Arg(2000);

void BM_MatchOnly(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& block = Block(entries);
    // Converted once, before the loop, so the timed work is the regex alone.
    const std::string text = GbkToUtf8(block);
    for (auto _ : state) {
        int matches = 0;
        Regex().ForEachMatch(
            text, [&matches](RegexHolder::Groups) { ++matches; }, RegexHolder::Subject::ValidUtf8);
        benchmark::DoNotOptimize(matches);
    }
    SetRates(state, block.size(), entries);
}
BENCHMARK(BM_MatchOnly)->Arg(20)->Arg(200)->Arg(2000);

void BM_GbkToUtf8(benchmark::State& state) {
    const std::string& block = Block(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GbkToUtf8(block));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_GbkToUtf8)->Arg(2000);

// Hostile blocks, each about 4 MB.
std::string HostileBlock(int kind) {
    std::string block;
    switch (kind) {
        case 0: {  // random bytes
            // A fixed seed gives the same 4,000,000 bytes on every run.
            std::mt19937 random(7);
            block.resize(4'000'000);
            for (char& c : block) {
                c = static_cast<char>(random());
            }
            break;
        }
        case 1: {  // near-matches: every entry broken at its last paragraph
            std::string broken = Block(20);
            // The search resumes one byte after each hit, so every "</em>" is found. Overwriting
            // the byte at offset 2 turns each one into "</#m>".
            for (size_t at = broken.find("</em>"); at != std::string::npos;
                 at = broken.find("</em>", at + 1)) {
                broken[at + 2] = '#';
            }
            // Whole copies are appended until the block reaches 4,000,000 bytes, so the block may
            // end slightly past that size.
            while (block.size() < 4'000'000) {
                block += broken;
            }
            break;
        }
        case 2:  // repeated <p>
            // One tag tail, then about 1.33 million "<p>" of 3 bytes each.
            block = "img src=\"a\" alt=\"b\" class=\"c\" />\n";
            while (block.size() < 4'000'000) {
                block += "<p>";
            }
            break;
        case 3:  // one runaway attempt that reaches the match limit
            // The 9-byte "img src=\"" is repeated about 444,000 times, and a single complete entry
            // tail follows. The tail goes through Gbk because it holds Chinese text.
            while (block.size() < 4'000'000) {
                block += "img src=\"";
            }
            block +=
                Gbk("\" alt=\"x\" class=\"c\" />\n<p>\n<span id=\"lastlogindesc_1\">1，2</span>"
                    "</p>\n<p><span class='integrity clearfix'><span class='fLefts'>诚信值："
                    "</span><em class='c'><span>1</span></em></span></p>\n");
            break;
    }
    return block;
}

void BM_HostileBlock(benchmark::State& state) {
    // Built outside the timed loop; only parsing is timed.
    const std::string block = HostileBlock(static_cast<int>(state.range(0)));
    CountingSurface controls;
    for (auto _ : state) {
        ParseResultBlock(controls, Regex(), block);
        // No row-count check here, since these blocks promise no number of entries.
        controls.rows = 0;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
    state.SetLabel(
        std::array{"random bytes", "near-matches", "repeated <p>", "match limit"}[state.range(0)]);
}
BENCHMARK(BM_HostileBlock)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace miyoutong

BENCHMARK_MAIN();
