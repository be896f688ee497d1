#!/usr/bin/env python3
"""Compares the output of two formula_sweep programs in units in the last place (ulps).

    compare_sweeps.py [--limit N] REFERENCE_COMMAND... -- CANDIDATE_COMMAND...

Runs both commands (typically the Linux build, and the Windows build under Wine), requires the
same calls with the same argument bits, and prints for every export how many results differ and
by how many ulps at most, with the worst call. Exits 1 when a difference exceeds N ulps
(default 0) or when the results are not alike in kind (a NaN against a number).
"""
import argparse
import struct
import subprocess
import sys


def ordered(bits):
    """The double with these bits as an integer that counts ulps: adjacent doubles differ by 1."""
    return bits if bits < 1 << 63 else (1 << 63) - bits


def is_nan(bits):
    return (bits >> 52) & 0x7FF == 0x7FF and bits & ((1 << 52) - 1) != 0


def as_double(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def run(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    calls = []
    for line in out.splitlines():
        head, _, results = line.partition(" = ")
        name, index, *arguments = head.split()
        calls.append((name, int(index), arguments, [int(r, 16) for r in results.split()]))
    return calls


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=int, default=0, help="largest difference accepted, ulps")
    parser.add_argument("reference", nargs="+")
    options = parser.parse_args(argv[:split])
    candidate_command = argv[split + 1:]

    reference, candidate = run(options.reference), run(candidate_command)
    if len(reference) != len(candidate):
        sys.exit(f"{len(reference)} calls against {len(candidate)}")

    worst = {}  # export -> [calls, differing, max ulps, worst line]
    failures = 0
    for (name, index, arguments, a), (name2, index2, arguments2, b) in zip(reference, candidate):
        if (name, index, arguments) != (name2, index2, arguments2) or len(a) != len(b):
            sys.exit(f"the programs made different calls: {name} {index} and {name2} {index2}")
        entry = worst.setdefault(name, [0, 0, 0, ""])
        entry[0] += 1
        ulps = 0
        for x, y in zip(a, b):
            if is_nan(x) or is_nan(y):
                if is_nan(x) != is_nan(y):
                    failures += 1
                    print(f"{name} {index}: NaN against a number")
                continue
            ulps = max(ulps, abs(ordered(x) - ordered(y)))
        if ulps:
            entry[1] += 1
            if ulps > entry[2]:
                args = ", ".join(f"{as_double(int(v, 16)):.17g}" for v in arguments)
                got = ", ".join(f"{as_double(v):.17g}" for v in a)
                entry[2:] = [ulps, f"({args}) -> {got}"]

    print(f"{'export':26} {'calls':>6} {'differ':>7} {'max ulps':>9}  worst call (reference result)")
    for name, (calls, differing, max_ulps, line) in worst.items():
        print(f"{name:26} {calls:6d} {differing:7d} {max_ulps:9d}  {line}")
    largest = max(entry[2] for entry in worst.values())
    print(f"largest difference: {largest} ulps (limit {options.limit})")
    if failures or largest > options.limit:
        sys.exit(1)


if __name__ == "__main__":
    main()
