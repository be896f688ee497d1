#!/usr/bin/env python3
"""Runs the benchmarks and prints their figures as the tables of docs/benchmarks.md.

    python3 bench/report.py [--build build/release] [--repetitions 3] [--sizes 1000 ... 1000000]

Every figure is the fastest of the repetitions: other work on the machine only ever adds time. The
full run takes some fifteen minutes, most of it on the million-element network; --sizes 1000 10000
gives a quick look.
"""

import argparse
import json
import resource
import subprocess
import sys

STAGES = ["Build", "LocalContributions", "Sizing", "OutfallRouting", "Backwater", "Excavation",
          "ReadBack", "Release", "DesignRun", "DesignRunInternal"]
FUNCTIONS = ["acos", "sin", "pow", "sqrt"]


def run(binary, arguments):
    command = [binary, "--benchmark_format=json"] + arguments
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def fastest(report):
    """Every counter and the real time of the fastest repetition, by run name."""
    runs = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" or "error_occurred" in b and b["error_occurred"]:
            if b.get("error_occurred"):
                sys.exit(f"{b['name']}: {b.get('error_message')}")
            continue
        runs.setdefault(b["run_name"], []).append(b)
    figures = {}
    for name, repetitions in runs.items():
        best = min(repetitions, key=lambda r: r["real_time"])
        figures[name] = {k: v for k, v in best.items() if isinstance(v, (int, float))}
        figures[name]["label"] = best.get("label", "")
    return figures


def stage_name(stage, size):
    return f"{stage}/{size}/process_time/real_time"


def ns(seconds):
    return seconds * 1e9


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 10000, 100000, 1000000])
    options = parser.parse_args()
    bench = f"{options.build}/bench/zev_bench"
    floor = f"{options.build}/bench/zev_bench_floor"
    repeat = [f"--benchmark_repetitions={options.repetitions}"]

    # Peak resident memory of a process that builds the largest network and nothing else.
    largest = max(options.sizes)
    run(bench, [f"--benchmark_filter=^Build/{largest}/", "--benchmark_min_time=0"])
    peak_rss_bytes = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024

    sizes = "|".join(str(s) for s in options.sizes)
    design = fastest(run(bench, [f"--benchmark_filter=/({sizes})/"] + repeat))
    others = fastest(run(bench, ["--benchmark_filter=^(zev_|Guard|Mxcsr|FlowArea)"] + repeat))
    floor_report = run(floor, repeat)
    floors = fastest(floor_report)
    context = floor_report["context"]

    print("### Time per element (ns) by stage and network size\n")
    print("| Stage | " + " | ".join(f"{s:,}" for s in options.sizes) + " | 1e6 / 1e4 |")
    print("|---|" + "---:|" * (len(options.sizes) + 1))
    linear_sizing = "Sizing less the outfall's routing"
    rows = list(STAGES)
    rows.insert(rows.index("OutfallRouting") + 1, linear_sizing)
    for s in options.sizes:
        sizing = design.get(stage_name("Sizing", s))
        outfall = design.get(stage_name("OutfallRouting", s))
        if sizing and outfall:
            design[stage_name(linear_sizing, s)] = {
                "per_element": sizing["per_element"] - outfall["per_element"]}
    for stage in rows:
        cells = []
        for s in options.sizes:
            f = design.get(stage_name(stage, s))
            cells.append(f"{ns(f['per_element']):,.1f}" if f else "")
        small, large = design.get(stage_name(stage, 10000)), design.get(stage_name(stage, 1000000))
        ratio = f"{large['per_element'] / small['per_element']:.2f}" if small and large else ""
        print(f"| {stage} | " + " | ".join(cells) + f" | {ratio} |")

    print("\n### Memory and allocations\n")
    print("| Network | heap per element (B) | allocations in the four analyses |")
    print("|---|---:|---:|")
    for s in options.sizes:
        build = design.get(stage_name("Build", s), {})
        allocations = sum(design.get(stage_name(a, s), {}).get("allocations", 0)
                          for a in ["LocalContributions", "Sizing", "Backwater", "Excavation"])
        print(f"| {s:,} | {build.get('heap_bytes_per_element', 0):,.0f} | {allocations:.0f} |")
    print(f"\nPeak resident memory of a process that builds {largest:,} elements: "
          f"{peak_rss_bytes / largest:,.0f} B per element (the library's heap, the generator's "
          f"plan of 40 B per element, the program).")
    label = design.get(stage_name("DesignRun", largest), {}).get("label", "")
    print(f"\nNetwork of {largest:,} elements: {label}.")

    print("\n### Floor of the design run (100,000 elements)\n")
    print("| Function | calls needed per element | calls made | ns per call |")
    print("|---|---:|---:|---:|")
    calls = dict(item.split(" ", 1) for item in context["calls_per_element"].split(", "))
    for f in FUNCTIONS:
        needed, made = calls[f].replace("(made ", "").rstrip(")").split()
        per_call = floors.get(f"Call/{f}", {}).get("per_call")
        print(f"| {f} | {needed} | {made} | {ns(per_call):.1f} |" if per_call else
              f"| {f} | {needed} | {made} | |")
    run_ns = ns(design[stage_name("DesignRun", 100000)]["per_element"]) \
        if stage_name("DesignRun", 100000) in design else None
    floor_name = next(n for n in floors if n.startswith("Floor/"))
    chained_name = next(n for n in floors if n.startswith("FloorChained/"))
    floor_ns = ns(floors[floor_name]["per_element"])
    chained_ns = ns(floors[chained_name]["per_element"])
    print(f"\nFloor, calls independent of each other: {floor_ns:,.0f} ns per element; "
          f"each call waiting for the one before: {chained_ns:,.0f} ns per element.")
    if run_ns:
        print(f"Design run: {run_ns:,.0f} ns per element, {run_ns / floor_ns:.2f} times the "
              f"floor ({run_ns / chained_ns:.2f} times the chained floor).")
    digest = design.get(stage_name("DesignRun", 100000), {}).get("digest")
    if digest is not None:
        same = int(digest) == int(context["digest"])
        print(f"Results of the counting build and of the library: "
              f"{'identical' if same else 'DIFFERENT'} (digest {int(digest)}).")

    print("\n### Floating-point guard\n")
    print("| Measure | ns |")
    print("|---|---:|")
    for name, what in [("GuardAlone", "guard alone (feholdexcept, fesetround, fesetenv)"),
                       ("MxcsrGuardAlone", "guard alone, MXCSR only"),
                       ("FlowAreaInternal", "zev::hydraulics::flowArea"),
                       ("FlowAreaExport", "zev_flowArea (guarded)"),
                       ("FlowAreaMxcsrGuard", "flowArea inside the MXCSR guard")]:
        if name in others:
            print(f"| {what} | {ns(others[name]['real_time'] * 1e-9):.1f} |")
    # A design run makes two guarded calls per element (its addition and its read-back) and a few
    # for the whole network; the difference of two runs of seconds is lost in their noise.
    if "GuardAlone" in others and "MxcsrGuardAlone" in others:
        guard = others["GuardAlone"]["real_time"]
        mxcsr = others["MxcsrGuardAlone"]["real_time"]
        print(f"| guard per element of a design run (2 guarded calls) | {2 * guard:.1f} |")
        print(f"| the same with the MXCSR guard | {2 * mxcsr:.1f} |")

    print("\n### Formula exports (ns per call)\n")
    print("| Export | ns |")
    print("|---|---:|")
    for name, f in sorted(others.items()):
        if name.startswith("zev_"):
            print(f"| {name} | {f['real_time']:.1f} |")


if __name__ == "__main__":
    main()
