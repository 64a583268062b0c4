#!/usr/bin/env python3
"""One table of the benchmark figures against their goals, from the results that scripts/bench
leaves in a folder: regions.json, list_update.json, list_export.json, parser.json, program.json,
load_nice0.json and
load_nice19.json (Google Benchmark JSON) and parser_re.txt (bench/parser_re.py). Exits 1 when a
goal is missed."""

import json
import math
import pathlib
import statistics
import sys


def load(folder, name):
    """The runs of a result file; a program that runs its benchmarks in several rounds writes one
    JSON document a round."""
    path = folder / name
    merged = {"benchmarks": []}
    text = path.read_text() if path.exists() else ""
    decoder = json.JSONDecoder()
    at = 0
    while text[at:].strip():
        document, end = decoder.raw_decode(text, len(text) - len(text[at:].lstrip()))
        merged["benchmarks"] += document.get("benchmarks", [])
        at = end
    return merged


def runs(results, name):
    """The repetitions (not the aggregates) of one benchmark."""
    return [b for b in results["benchmarks"]
            if b.get("run_name", b["name"]) == name and b.get("run_type") != "aggregate"
            and not b.get("error_occurred")]


def median(results, name, field):
    values = [b[field] for b in runs(results, name) if field in b]
    return statistics.median(values) if values else math.nan


def worst(results, name, field):
    values = [b[field] for b in runs(results, name) if field in b]
    return max(values) if values else math.nan


def goal_text(goal, relation="<="):
    return "(report)" if goal is None else f"{relation} {goal}"


def within(value, goal, at_least=False):
    if goal is None:
        return None
    return value >= goal if at_least else value <= goal


def figures(path):
    values = {}
    if path.exists():
        for line in path.read_text().splitlines():
            name, _, value = line.partition(" ")
            values[name] = float(value)
    return values


def region_rows(regions):
    """miyoutong-cli regions as whole processes on region databases of a growing number of region
    rows (519 is data.db): the time of data.db and of 20,000 rows against their goals, and how
    time and peak memory grow: each size's cost per 1,000 rows beyond data.db's, and the last
    step's against the first (1.0 when the growth is linear; 5 would be quadratic)."""
    sizes = (519, 2000, 20000, 100000)

    def cli(rows, field):
        return median(regions, f"BM_CliRegions/{rows}/repeats:5/manual_time", field)

    ms = {rows: cli(rows, "real_time") for rows in sizes}
    kb = {rows: cli(rows, "peak_kb") for rows in sizes}

    def per_thousand(figures, rows):
        return (figures[rows] - figures[519]) / (rows - 519) * 1000

    def growth(figures):
        return ((figures[100000] - figures[20000]) / 80000) / per_thousand(figures, 20000) * 1000

    return [
        ("miyoutong-cli regions, data.db (whole process)", "<= 20 ms", f"{ms[519]:.1f} ms",
         ms[519] <= 20),
        ("miyoutong-cli regions, 20,000 region rows", "<= 50 ms", f"{ms[20000]:.1f} ms",
         ms[20000] <= 50),
        ("  2,000 / 100,000 region rows", "(report)", f"{ms[2000]:.1f} ms / {ms[100000]:.0f} ms",
         None),
        ("  time per 1,000 rows beyond data.db: 2k / 20k / 100k", "(report)",
         " / ".join(f"{per_thousand(ms, rows):.2f}" for rows in sizes[1:]) + " ms", None),
        ("  time, growth 20k-100k against 519-20k", "<= 1.5", f"{growth(ms):.2f}",
         growth(ms) <= 1.5),
        ("  peak memory: data.db / 100,000 region rows", "(report)",
         f"{kb[519] / 1024:.1f} MiB / {kb[100000] / 1024:.1f} MiB", None),
        ("  peak memory per 1,000 rows beyond data.db: 2k / 20k / 100k", "(report)",
         " / ".join(f"{per_thousand(kb, rows):.0f}" for rows in sizes[1:]) + " KiB", None),
        ("  peak memory, growth 20k-100k against 519-20k", "<= 1.5", f"{growth(kb):.2f}",
         growth(kb) <= 1.5),
    ]


def main():
    folder = pathlib.Path(sys.argv[1])
    regions = load(folder, "regions.json")
    lists = load(folder, "list_update.json")
    export = load(folder, "list_export.json")
    parser = load(folder, "parser.json")
    program = load(folder, "program.json")
    startup_x11 = load(folder, "startup_x11.json")
    python = figures(folder / "parser_re.txt")
    loads = {nice: load(folder, f"load_nice{nice}.json") for nice in (0, 19)}

    # list_update_bench: real time per row, in ns.
    row_ms = median(lists, "Worker_WriteRows/real_time", "real_time") / 1e6
    page_row_ms = median(lists, "Worker_WriteRowsByPage/real_time", "real_time") / 1e6
    piece_row_ms = median(lists, "Worker_WriteRowsByRow/real_time", "real_time") / 1e6
    # Both sides in processor time: Google Benchmark's bytes_per_second is per CPU second.
    parse_ratio = (median(parser, "BM_ParseToCountingSurface/2000", "bytes_per_second") / 1e6
                   / python.get("parse_mb_per_s", math.nan))
    match_ratio = (median(parser, "BM_MatchOnly/2000", "bytes_per_second") / 1e6
                   / python.get("match_mb_per_s", math.nan))
    full = "BM_FullRun/iterations:1/repeats:5/manual_time"

    def walk(kind, latency, field):
        return median(program, f"BM_{kind}/{latency}/iterations:1/repeats:5/manual_time", field)

    startup = "BM_StartUp/iterations:1/repeats:5/manual_time"
    photos = median(program, full, "photos_per_s")
    curl = median(program, full, "curl_photos_per_s")
    photo_ratio = median(program, full, "rate_to_curl")
    gap = max(worst(program, full, "walk_max_gap_ms"), worst(program, full, "download_max_gap_ms"))
    # list_export_bench: real time per action, in ms.
    export_ms = median(export, "BM_ExportAllRows/real_time", "real_time")
    copy_ms = median(export, "BM_CopyAllRows/real_time", "real_time")
    rows = [
        # (figure, goal text, measured text, met: True/False/None)
        ("walk 50 ms, window: run / service time", "<= 1.05",
         f"{walk('WindowWalk', 50, 'ratio'):.3f}", walk("WindowWalk", 50, "ratio") <= 1.05),
        ("walk 50 ms, window: run / curl's walk", "(compare)",
         f"{walk('WindowWalk', 50, 'ratio_to_curl'):.3f}", None),
        ("  click to first row / last row to message", "(report)",
         f"{walk('WindowWalk', 50, 'first_row_ms'):.0f} ms / {walk('WindowWalk', 50, 'message_ms'):.0f} ms",
         None),
        ("walk 50 ms, CLI: run / service time", "(compare)",
         f"{walk('CliWalk', 50, 'ratio'):.3f}", None),
        ("walk 0 ms, window: 55 pages", "<= 0.15 s",
         f"{walk('WindowWalk', 0, 'real_time') / 1000:.2f} s",
         walk("WindowWalk", 0, "real_time") <= 150),
        ("walk 0 ms, CLI: 55 pages", "(compare)",
         f"{walk('CliWalk', 0, 'real_time') / 1000:.2f} s", None),
        ("list update from the worker, per row, a page of 20 a piece", "< 0.2 ms",
         f"{page_row_ms:.3f} ms", page_row_ms < 0.2),
        ("  the same, a row a piece", "(compare)", f"{piece_row_ms:.3f} ms", None),
        ("  the same, every write alone", "(compare)", f"{row_ms:.3f} ms", None),
        ("UI thread's longest gap, run with download", "< 20 ms", f"{gap:.1f} ms", gap < 20),
        ("导出全部 of 1,100 rows: dialog's OK to the file", "<= 100 ms",
         f"{export_ms:.1f} ms", export_ms <= 100),
        ("复制全部 of 1,100 rows", "<= 50 ms", f"{copy_ms:.1f} ms", copy_ms <= 50),
        ("photos 30 KB, 0 ms: program / curl rate", ">= 0.85",
         f"{photo_ratio:.2f} ({photos:.0f}/s vs {curl:.0f}/s)", photo_ratio >= 0.85),
        ("  time per photo beyond curl's", "(report)",
         f"{median(program, full, 'beyond_curl_ms_per_photo'):.2f} ms", None),
    ]
    # Beside two CPU-bound processes at nice 0 and at nice 19: the window against curl under the
    # same load and against the service's own times.
    load_walk = "BM_WindowWalk/50/iterations:1/repeats:5/manual_time"
    for nice, to_curl_goal, to_service_goal, photo_goal in ((0, 1.15, None, 0.75),
                                                            (19, None, 1.08, None)):
        results = loads[nice]
        if not results["benchmarks"]:
            continue
        to_curl = median(results, load_walk, "ratio_to_curl")
        to_service = median(results, load_walk, "ratio")
        curl_to_service = (median(results, load_walk, "curl_s")
                           / median(results, load_walk, "service_s"))
        load_photos = median(results, full, "photos_per_s")
        load_curl = median(results, full, "curl_photos_per_s")
        load_ratio = median(results, full, "rate_to_curl")
        rows += [
            (f"load nice {nice}: walk 50 ms, window / curl", goal_text(to_curl_goal),
             f"{to_curl:.3f}", within(to_curl, to_curl_goal)),
            (f"load nice {nice}: walk 50 ms, window / service", goal_text(to_service_goal),
             f"{to_service:.3f} (curl / service {curl_to_service:.3f})",
             within(to_service, to_service_goal)),
            (f"load nice {nice}: photos, program / curl rate", goal_text(photo_goal, ">="),
             f"{load_ratio:.2f} ({load_photos:.0f}/s vs {load_curl:.0f}/s)",
             within(load_ratio, photo_goal, at_least=True)),
            (f"load nice {nice}: photos, program / service time", "(report)",
             f"{median(results, full, 'ratio_to_service'):.2f}", None),
        ]
    rows += [
        ("parser vs Python re, 2,000 entries", ">= 10x", f"{parse_ratio:.1f}x", parse_ratio >= 10),
        ("  match alone vs Python re", "(report)", f"{match_ratio:.1f}x", None),
        ("start-up to window exposed, offscreen", "<= 300 ms",
         f"{median(program, startup, 'exposed_ms'):.0f} ms",
         median(program, startup, "exposed_ms") <= 300),
    ]
    if startup_x11["benchmarks"]:
        rows.append(("start-up to window exposed, Xvfb", "<= 300 ms",
                     f"{median(startup_x11, startup, 'exposed_ms'):.0f} ms",
                     median(startup_x11, startup, "exposed_ms") <= 300))
    rows += region_rows(regions)
    rows += [
        ("peak RSS, 1,100 rows and photos", "<= 150 MB",
         f"{worst(program, full, 'max_rss_mb'):.0f} MB", worst(program, full, "max_rss_mb") <= 150),
    ]
    width = max(len(r[0]) for r in rows)
    print(f"{'figure':<{width}}  {'goal':<10}  {'measured':<28}  met")
    missed = 0
    for name, goal, measured, met in rows:
        mark = "-" if met is None else ("yes" if met else "NO")
        missed += 1 if met is False else 0
        print(f"{name:<{width}}  {goal:<10}  {measured:<28}  {mark}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
