#!/usr/bin/env python3
"""Times the package on a large project against the zev command on the same project.

    python/bench/large_project.py [--project FILE] [--build build/release] [--repeat 3] [--cpu]

The project: the 100,000-element network of the command's benchmark (1,000 chains of 100
sewers into one outfall), written by zev_command_bench into a temporary folder unless --project
names one. The package's time is that of Network.from_project, design() and write_results();
the command's that of `zev design PROJECT --json FILE --quiet`, a process of its own, which
does the same work (with the table to /dev/null, without --quiet, it is shown too). Prints each,
the fastest of a few runs, and their ratio; the package aims at no more than 1.2 times the
command's time.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "python"))

import zev  # noqa: E402

CLOCK = time.perf_counter  # or time.process_time with --cpu
GOAL = 1.2  # the package's time over the command's, at most


def package_seconds(project, results):
    """Seconds of Network.from_project, design and write_results, each."""
    start = CLOCK()
    with zev.Network.from_project(project) as net:
        loaded = CLOCK()
        net.design()
        designed = CLOCK()
        net.write_results(results)
        written = CLOCK()
    return loaded - start, designed - loaded, written - designed


def command_seconds(command, project, results, *options):
    """Seconds of one run of `zev design` (its processor time with --cpu)."""
    before = os.times()
    start = time.perf_counter()
    subprocess.run([command, "design", str(project), "--json", str(results), *options],
                   stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    after = os.times()
    if CLOCK is time.process_time:
        return (after.children_user - before.children_user
                + after.children_system - before.children_system)
    return elapsed


def generated_project(build, folder):
    """The command benchmark's 100,000-element project, written into `folder`."""
    bench = build / "tools" / "zev" / "zev_command_bench"
    subprocess.run([str(bench), "--folder", str(folder), "--project-only", "1"],
                   stdout=subprocess.DEVNULL, check=True)
    return folder / "chains.json"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--project", type=Path, help="the project to design (default: the"
                        " command benchmark's 100,000 elements)")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "release",
                        help="the build tree with the zev command and its benchmark")
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each; the fastest counts (default 3)")
    parser.add_argument("--cpu", action="store_true",
                        help="processor time instead of elapsed time, for a busy machine")
    args = parser.parse_args()
    global CLOCK
    if args.cpu:
        CLOCK = time.process_time
    command = args.build / "tools" / "zev" / "zev"
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        project = args.project or generated_project(args.build, folder)
        results = folder / "results.json"
        runs = [package_seconds(project, results) for _ in range(args.repeat)]
        quiet = min(command_seconds(command, project, results, "--quiet")
                    for _ in range(args.repeat))
        with_table = min(command_seconds(command, project, results)
                         for _ in range(args.repeat))
        load, design, write = (min(step) for step in zip(*runs))
        total = min(sum(run) for run in runs)
        size, written = project.stat().st_size, results.stat().st_size
    print(f"{project.name}: {size / 1e6:.0f} MB, results {written / 1e6:.0f} MB")
    print(f"{'processor' if args.cpu else 'elapsed'} seconds, the fastest of {args.repeat} runs")
    print(f"zev design --json --quiet:  {quiet:6.2f} s")
    print(f"zev design --json (table):  {with_table:6.2f} s")
    print(f"package:                    {total:6.2f} s (from_project {load:.2f}, design"
          f" {design:.2f}, write_results {write:.2f})")
    print(f"ratio to --quiet:           {total / quiet:6.2f} (goal {GOAL} at most)")
    print(f"ratio to the table run:     {total / with_table:6.2f}")


if __name__ == "__main__":
    main()
