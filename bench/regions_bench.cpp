// Region catalogue: opening a region database and filling the region lists, for the shipped
// data.db and for region databases grown to 2,000, 20,000 and 100,000 region rows, as one with
// county-level lists would be (made at start from data.db as the tests make them,
// tests/support/grown_region_file.h). R below is the region rows; 519 is data.db itself.
//   BM_OpenRegionDatabaseAndFillStartRegions  start-up's part: open data.db, fill the start list;
//   BM_FillEndRegionsLargestProvince          the end list of data.db's largest province;
//   BM_ReadTables/R                           the Jet reader alone, both region tables;
//   BM_OpenRegionDatabase/R                   the file read into SQLite (RegionDatabase::Open);
//   BM_CliRegions/R                           `miyoutong-cli regions FILE` as a whole process, its
//                                             output read through a pipe: wall time, and peak
//                                             resident memory (peak_kb, through GNU time), both
//                                             to grow linearly with R.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/program_directory.h"
#include "controls/memory_control_surface.h"
#include "regions/catalogue/region_catalogue.h"
#include "regions/catalogue/region_database.h"
#include "regions/jet/jet_reader.h"
#include "tests/support/grown_region_file.h"
#include "tests/support/launcher.h"
#include "tests/support/temp_directory.h"

namespace miyoutong {
namespace {

using testing_support::kDataDbRegionRows;

constexpr std::int64_t kRegionRows[] = {kDataDbRegionRows, 2000, 20000, 100000};
constexpr const char* kGnuTime = "/usr/bin/time";

std::string ShippedDatabasePath() {
    return JoinPath(ExecutableDirectory(), kRegionDatabaseFileName);
}

// The region database of `rows` region rows: data.db itself, or one grown from it, made once in
// a folder removed when the benchmark ends.
std::string RegionDatabasePath(std::int64_t rows) {
    static testing_support::TempDirectory folder;
    static std::map<std::int64_t, std::string> made;
    if (rows == static_cast<std::int64_t>(kDataDbRegionRows)) {
        return ShippedDatabasePath();
    }
    auto [at, added] = made.try_emplace(rows);
    if (added) {
        at->second = (folder.path() / ("regions-" + std::to_string(rows) + ".db")).string();
        testing_support::GrowRegionTables(testing_support::JetTestFile::Load(ShippedDatabasePath()),
                                          static_cast<std::size_t>(rows))
            .Save(at->second);
    }
    return at->second;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ForEveryRegionDatabase(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t rows : kRegionRows) {
        benchmark->Arg(rows);
    }
}

// What start-up does with the region database: open it, fill the start list.
void BM_OpenRegionDatabaseAndFillStartRegions(benchmark::State& state) {
    for (auto _ : state) {
        RegionCatalogue catalogue;
        MemoryControlSurface controls;
        if (!catalogue.OpenRegionDatabase(ExecutableDirectory())) {
            state.SkipWithError("data.db did not open");
            return;
        }
        catalogue.FillStartRegions(controls);
        benchmark::DoNotOptimize(controls.ComboItemCount(Control::组合框_起始地区));
    }
}
BENCHMARK(BM_OpenRegionDatabaseAndFillStartRegions)->Unit(benchmark::kMillisecond);

// The end list of the largest province, 重庆 with 38 level-2 regions.
void BM_FillEndRegionsLargestProvince(benchmark::State& state) {
    RegionCatalogue catalogue;
    MemoryControlSurface controls;
    if (!catalogue.OpenRegionDatabase(ExecutableDirectory())) {
        state.SkipWithError("data.db did not open");
        return;
    }
    catalogue.FillStartRegions(controls);
    const Control start = Control::组合框_起始地区;
    for (int i = 0; i < controls.ComboItemCount(start); ++i) {
        if (controls.ComboItemValue(start, i) == 22) {
            controls.ComboSelect(start, i);
        }
    }
    for (auto _ : state) {
        catalogue.FillEndRegions(controls);
    }
    if (controls.ComboItemCount(Control::组合框_结束地区) != 39) {
        state.SkipWithError("unexpected end list");
    }
}
BENCHMARK(BM_FillEndRegionsLargestProvince)->Unit(benchmark::kMicrosecond);

// The Jet reader alone: the catalogue and both tables, without SQLite.
void BM_ReadTables(benchmark::State& state) {
    const std::vector<unsigned char> file = FileBytes(RegionDatabasePath(state.range(0)));
    for (auto _ : state) {
        JetReader reader;
        if (!reader.Open(file) || !reader.ReadTables().refused.empty()) {
            state.SkipWithError("the file did not read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTables)->Apply(ForEveryRegionDatabase)->Unit(benchmark::kMillisecond);

// The file read into SQLite, as start-up opens it.
void BM_OpenRegionDatabase(benchmark::State& state) {
    const std::string path = RegionDatabasePath(state.range(0));
    for (auto _ : state) {
        RegionDatabase database;
        if (!database.Open(path, std::string(kRegionDatabasePassword))) {
            state.SkipWithError(database.Failure().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenRegionDatabase)->Apply(ForEveryRegionDatabase)->Unit(benchmark::kMillisecond);

// The most memory `miyoutong-cli regions FILE` holds resident at once, in KiB, as GNU time
// reports it; negative when it cannot be had. Not the child's own wait4 figure: Linux carries the
// peak of the process that spawns a child over into the child's at exec, and time's own child
// starts from the small time process, not from this benchmark.
double CliPeakKiB(const std::string& path, const std::filesystem::path& report) {
    testing_support::ChildProcess timed(
        kGnuTime, {"-f", "%M", "-o", report.string(), MIYOUTONG_CLI, "regions", path});
    timed.ReadAll();
    if (timed.Wait() != 0) {
        return -1;
    }
    double kib = -1;
    std::ifstream(report) >> kib;
    return kib;
}

// Every region list through the command-line companion, start to end of a fresh process; then
// the same run once more through GNU time for its peak memory.
void BM_CliRegions(benchmark::State& state) {
    const std::string path = RegionDatabasePath(state.range(0));
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        testing_support::ChildProcess cli(MIYOUTONG_CLI, {"regions", path});
        const std::string out = cli.ReadAll();
        const int exitCode = cli.Wait();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (exitCode != 0) {
            state.SkipWithError("miyoutong-cli regions failed");
            return;
        }
        lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    }
    testing_support::TempDirectory dir;
    const double peak = CliPeakKiB(path, dir.path() / "peak.txt");
    if (peak < 0) {
        state.SkipWithError("no peak memory from GNU time (/usr/bin/time): run scripts/setup");
        return;
    }
    state.counters["peak_kb"] = peak;
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_CliRegions)
    ->Apply(ForEveryRegionDatabase)
    ->UseManualTime()
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace miyoutong

BENCHMARK_MAIN();
