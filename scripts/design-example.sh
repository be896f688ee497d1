#!/usr/bin/env bash
# Installs what the zev command needs and is missing, builds the command with the release preset,
# designs the shipped example network (printing the results table) and draws the hydraulic profile
# of its longest path to build/profile.png and build/profile.svg.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build command

cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target zev_command

zev=build/release/tools/zev/zev
"$zev" design
"$zev" profile --png build/profile.png --svg build/profile.svg
echo
echo "profile of the longest path: build/profile.png, build/profile.svg"
