#!/usr/bin/env python3
"""miyoutong-cli as its users run it, each figure over whole processes:

  parse   `miyoutong-cli parse PAGE` on a saved result page of 20,000 entries (the demo service's
          first page with its member block repeated 1,000 times), side by side with a Python
          process doing the same work with the re module in one run (read the page, look for the
          no-result text, cut the block, decode it from GBK, match every entry, turn the six
          listed groups back into GBK: bench/parser_re.py's pattern and parse). Wall time, the
          median of runs taken in turns. Goal: the CLI at least 5 times faster.
  jobs    `miyoutong-cli search --download DIR` against the demo service at 50 ms latency, with
          --jobs 1 and --jobs 4: the photo phase's time from the summary line, median of three
          runs each into a fresh folder; the rows and files of both must be the same.
          Goal: --jobs 4 at least 3.5 times faster.

Usage: cli_bench.py BIN_DIR [RUNS]. Prints "name value" lines, then the goals; exit code 1 when
one is missed."""

import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
import parser_re  # noqa: E402  (the same pattern and group work as the parser benchmark)

PARSE_GOAL = 5.0
JOBS_GOAL = 3.5
LATENCY_MS = 50
BEGIN = "<!--会员信息 begin-->".encode("gbk")
END = "<!--会员信息 end-->".encode("gbk")

# One Python process doing what `miyoutong-cli parse` does, start-up included.
PYTHON_PARSE = """
import sys
sys.path.insert(0, sys.argv[1])
import parser_re
page = open(sys.argv[2], 'rb').read()
if "非常抱歉，找不到您要求的结果".encode('gbk') in page:
    sys.exit(3)
begin = "<!--会员信息 begin-->".encode('gbk')
start = page.find(begin) + len(begin)
block = page[start:page.find("<!--会员信息 end-->".encode('gbk'), start)]
print(parser_re.parse(parser_re.pattern(), block))
"""


class DemoService:
    def __init__(self, bin_dir, latency_ms):
        self.process = subprocess.Popen(
            [str(bin_dir / "miyoutong-demo-service"), "--port", "0", "--latency-ms",
             str(latency_ms), "--data", str(ROOT / "resources" / "data.db")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"listening on (\S+)", line)
        if not match:
            self.process.kill()
            raise RuntimeError("demo service did not start: " + line)
        self.host = match.group(1)

    def close(self):
        self.process.terminate()
        self.process.wait()


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def make_page(cli, host, path):
    url = run([cli, "url", "--host", host, "--gender", "1"]).stdout.decode().strip() + "1"
    page = run([cli, "fetch", url]).stdout
    start = page.index(BEGIN) + len(BEGIN)
    end = page.index(END, start)
    path.write_bytes(page[:start] + page[start:end] * 1000 + page[end:])
    return path.stat().st_size


def wall(args):
    start = time.perf_counter()
    result = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{args[0]} exited with {result.returncode}")
    return elapsed


def bench_parse(cli, page, runs):
    rows = run([cli, "parse", str(page)]).stdout.count(b"\n")
    python = [sys.executable, "-c", PYTHON_PARSE, str(ROOT / "bench"), str(page)]
    python_rows = int(run(python).stdout.decode().strip() or 0)
    if rows != 20000 or python_rows != 20000:
        raise RuntimeError(f"rows: cli {rows}, python {python_rows}")
    cli_times, python_times = [], []
    for _ in range(runs):
        cli_times.append(wall([cli, "parse", str(page)]))
        python_times.append(wall(python))
    return statistics.median(cli_times), statistics.median(python_times)


def photo_seconds(stderr):
    match = re.search(r"photos ([0-9.]+) s\)", stderr)
    if not match:
        raise RuntimeError("no photo time in: " + stderr)
    return float(match.group(1))


def download(cli, host, jobs, folder):
    if folder.exists():
        shutil.rmtree(folder)
    result = run([cli, "search", "--host", host, "--gender", "1", "--start-region", "9",
                  "--download", str(folder), "--jobs", str(jobs)])
    files = {p.relative_to(folder).as_posix(): p.read_bytes()
             for p in folder.rglob("*") if p.is_file()}
    return photo_seconds(result.stderr.decode()), result.stdout, files


def bench_jobs(cli, host, work):
    times = {1: [], 4: []}
    outputs = {}
    for _ in range(3):
        for jobs in (1, 4):
            # One folder for both: the rows name it in their saved paths.
            seconds, rows, files = download(cli, host, jobs, work / "photos")
            times[jobs].append(seconds)
            outputs.setdefault(jobs, (rows, files))
    if outputs[1] != outputs[4]:
        raise RuntimeError("--jobs 4 did not end as --jobs 1 did")
    photos = len(outputs[1][1])
    return statistics.median(times[1]), statistics.median(times[4]), photos


def main():
    bin_dir = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    cli = str(bin_dir / "miyoutong-cli")
    service = DemoService(bin_dir, LATENCY_MS)
    try:
        with tempfile.TemporaryDirectory(prefix="miyoutong-cli-bench-") as tmp:
            work = pathlib.Path(tmp)
            page = work / "page.html"
            size = make_page(cli, service.host, page)
            cli_s, python_s = bench_parse(cli, page, runs)
            t1, t4, photos = bench_jobs(cli, service.host, work)
    finally:
        service.close()
    parse_ratio = python_s / cli_s
    jobs_ratio = t1 / t4
    print(f"parse_page_bytes {size}")
    print(f"parse_cli_ms {cli_s * 1000:.1f}")
    print(f"parse_python_re_ms {python_s * 1000:.1f}")
    print(f"parse_speedup {parse_ratio:.2f}")
    print(f"jobs_photos {photos}")
    print(f"jobs1_photo_s {t1:.2f}")
    print(f"jobs4_photo_s {t4:.2f}")
    print(f"jobs4_speedup {jobs_ratio:.2f}")
    print("load_average " + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    missed = []
    if parse_ratio < PARSE_GOAL:
        missed.append(f"parse: {parse_ratio:.1f}x Python re, goal >= {PARSE_GOAL}x")
    if jobs_ratio < JOBS_GOAL:
        missed.append(f"--jobs 4: {jobs_ratio:.2f}x --jobs 1, goal >= {JOBS_GOAL}x")
    print("cli goals: " + ("all met" if not missed else "MISSED " + "; ".join(missed)))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
