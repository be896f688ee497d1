#!/usr/bin/env bash
# Builds and runs every test: a release build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build that stops at the first report; the library and tests must also
# build warning-free with Clang; last the Windows DLLs, cross-built, with their tests under Wine.
#
# Every configure run below has ZEV_REQUIRE_ALL_PARTS on: a part left out for want of a package
# that install-deps.sh should have installed stops the run instead of passing with fewer tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" -DZEV_REQUIRE_ALL_PARTS=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== clang (warning-clean build)"
cmake --preset clang -DZEV_REQUIRE_ALL_PARTS=ON >/dev/null
cmake --build --preset clang

# Windows: the 64-bit DLL and the 32-bit stdcall DLL, each with the whole suite run under Wine
# (64-bit and 32-bit) and its formula results and design run compared with those of the release
# build above.
for preset in mingw64 mingw32; do
  echo "== $preset"
  cmake --preset "$preset" -DZEV_REQUIRE_ALL_PARTS=ON >/dev/null
  cmake --build --preset "$preset"
  # A wineserver started before the tests (it ends 30 s after the last of them): test programs
  # started together would otherwise race to start it, and a loser fails before its first line.
  prefix="$PWD/build/$preset/wine-prefix"
  if [ -d "$prefix" ]; then WINEPREFIX="$prefix" /usr/lib/wine/wineserver -p30; fi
  # On a loaded machine Wine now and then crashes a test program as it exits, after every check
  # has passed (seen about once in four runs of the 32-bit suite, never alone): a failed test gets
  # one more run, and both runs are in the log.
  ctest --preset "$preset" --repeat until-pass:2
done

# ---- Benchmarks: a smoke run of seconds (docs/benchmarks.md has the figures of bench/report.py).
echo "== benchmarks (smoke run)"
build/release/bench/zev_bench --benchmark_min_time=0.01 \
  --benchmark_filter='^(zev_|Guard|Mxcsr|FlowArea)|/1000/'
build/release/bench/zev_bench_floor --elements=1000 --benchmark_min_time=0.01

# ---- Fuzzing: the libFuzzer targets at once under AddressSanitizer and UndefinedBehaviorSanitizer,
# each for ZEV_FUZZ_SECONDS (60 by default) from its committed seed corpus; new inputs go to a
# scratch directory, not into the corpus.
fuzz_seconds="${ZEV_FUZZ_SECONDS:-60}"
echo "== fuzz (${fuzz_seconds} s per target)"
cmake --preset fuzz -DZEV_REQUIRE_ALL_PARTS=ON >/dev/null
cmake --build --preset fuzz
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
targets=(formulas network project_loader)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/$target-" -print_final_stats=1 "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(awk '/^stat::number_of_executed_units/ {print $2}' "$scratch/$target.log")"
    echo "fuzz_$target: ${runs} inputs, no finding"
  else
    status=1
    echo "fuzz_$target found a fault:"
    tail -n 80 "$scratch/$target.log"
  fi
done
[ "$status" -eq 0 ]

# ---- ThreadSanitizer: the formula exports from eight threads at once.
echo "== tsan"
cmake --preset tsan -DZEV_REQUIRE_ALL_PARTS=ON >/dev/null
cmake --build --preset tsan
ctest --preset tsan
