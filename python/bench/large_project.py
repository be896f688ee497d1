#!/usr/bin/env python3
"""Times the binding on a large generated project against the library alone.

    python/bench/large_project.py [--chains 1000] [--length 100]

The project: `chains` chains of `length` sewers each, draining to one outfall (100,000 elements
by default, about 31 MB of JSON). The library's time is that of the calls alone on records made
beforehand: every element added, the four analyses, every record read back. The binding's is
that of Network.from_project, design() and write_results() of the same project. Prints both and
their ratio, each the fastest of a few runs; the binding aims at no more than 3 times the
library's time.
"""

import argparse
import ctypes
import json
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import zev  # noqa: E402
from zev import records  # noqa: E402

SYSTEM = {"useIdfTable": 0, "idfCoeff1": 60.0, "idfCoeff2": 1.0, "idfTimeOffset": 10.0,
          "idfExponent": 0.8, "urbanCoeffLimit": 0.5, "maxOverlandRural": 300.0,
          "maxOverlandUrban": 100.0, "useRegionalTc": 1, "minPipeSize": 12.0,
          "pressureVelocity": 3.0, "tailwaterElev": 90.5, "minTrenchWidth": 3.0,
          "trenchSideSlope": 0.5}
CLOCK = time.perf_counter  # or time.process_time with --cpu
SEWER_LENGTH = 200.0  # ft
SLOPE = 0.005         # ft/ft
COVER = 6.0           # ft, ground above the invert


def generated_project(chains, length):
    """A project dict: `chains` chains of `length` sewers into outfall 1."""
    elements = [{"id": 1, "groundElev": 96.0, "upInvert": 90.0, "invertGiven": 1}]
    next_id = 2
    for _ in range(chains):
        parent = 1
        for step in range(1, length + 1):
            invert = 90.0 + SEWER_LENGTH * SLOPE * step
            elements.append({
                "id": next_id, "parent": parent, "overlandCoeff": 0.5, "overlandLength": 80.0,
                "overlandSlope": 0.02, "channelLength": 150.0, "channelVelocity": 2.0,
                "caFactor1": 0.5, "caFactor2": 0.8, "groundElev": invert + COVER, "shape": 0,
                "length": SEWER_LENGTH, "slope": SLOPE, "invertGiven": 1, "upInvert": invert,
                "lossCoeff": 0.5, "junctionCoeff": 0.3, "manningN": 0.013})
            parent, next_id = next_id, next_id + 1
    return {"title": f"{chains} chains of {length} sewers", "system": SYSTEM,
            "elements": elements}


def library_seconds(project, library):
    """The library's time for the design, on records made beforehand."""
    system = records.record_from_mapping(records.SystemParam, project["system"])
    made = [(element.get("parent", 0), records.record_from_mapping(
        records.ManholeSewer, {k: v for k, v in element.items() if k != "parent"}))
        for element in project["elements"]]
    read = records.ManholeSewer()
    start = CLOCK()
    library.zev_initialize()
    library.zev_setSystemParam(ctypes.byref(system))
    for parent, record in made:
        library.zev_addManholeSewer(parent, ctypes.byref(record))
    for analysis in ("zev_calcLocalContrib", "zev_sizeSewers", "zev_calcBackwater",
                     "zev_calcExcavaton"):
        code = getattr(library, analysis)()
        if code:
            raise SystemExit(f"{analysis} returned {code}")
    for _, record in made:
        library.zev_getManholeSewer(record.id, ctypes.byref(read))
    seconds = CLOCK() - start
    library.zev_finialize()
    return seconds


def binding_seconds(project_path, results_path, library):
    """Seconds of Network.from_project, design and write_results, each."""
    start = CLOCK()
    with zev.Network.from_project(project_path, library=library) as net:
        loaded = CLOCK()
        net.design()
        designed = CLOCK()
        net.write_results(results_path)
        written = CLOCK()
    return loaded - start, designed - loaded, written - designed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chains", type=int, default=1000)
    parser.add_argument("--length", type=int, default=100)
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each; the fastest counts (default 3)")
    parser.add_argument("--cpu", action="store_true",
                        help="processor time instead of elapsed time, for a busy machine")
    args = parser.parse_args()
    global CLOCK
    if args.cpu:
        CLOCK = time.process_time
    library = zev.default_library()
    project = generated_project(args.chains, args.length)
    with tempfile.TemporaryDirectory() as folder:
        project_path = os.path.join(folder, "project.json")
        with open(project_path, "w", encoding="utf-8") as stream:
            json.dump(project, stream, indent=2)
        size = os.path.getsize(project_path)
        alone = min(library_seconds(project, library) for _ in range(args.repeat))
        runs = [binding_seconds(project_path, os.path.join(folder, "out.json"), library)
                for _ in range(args.repeat)]
        load, design, write = (min(step) for step in zip(*runs))
        written = os.path.getsize(os.path.join(folder, "out.json"))
    total = load + design + write
    print(f"{len(project['elements'])} elements, project {size / 1e6:.0f} MB,"
          f" results {written / 1e6:.0f} MB")
    print(f"{'processor' if args.cpu else 'elapsed'} seconds, the fastest of {args.repeat} runs")
    print(f"library alone:  {alone:6.2f} s")
    print(f"binding:        {total:6.2f} s (from_project {load:.2f}, design {design:.2f},"
          f" write_results {write:.2f})")
    print(f"ratio:          {total / alone:6.2f}")


if __name__ == "__main__":
    main()
