#!/usr/bin/env bash
# Builds and runs every test: a release build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build that stops at the first report.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
