#!/usr/bin/env bash
# Builds and runs every test: a release build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build that stops at the first report; the library and tests must also
# build warning-free with Clang.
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
