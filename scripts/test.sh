#!/usr/bin/env bash
# Builds and runs every test: a release build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build that stops at the first report; the library and tests must also
# build warning-free with Clang; last the Windows DLLs, cross-built, with their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== clang (warning-clean build)"
cmake --preset clang >/dev/null
cmake --build --preset clang

# Windows: the 64-bit DLL with the whole suite run under Wine and its formula results compared
# with those of the release build above; the 32-bit DLL is built and its tables are checked
# (nothing here runs 32-bit Windows programs).
for preset in mingw64 mingw32; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
