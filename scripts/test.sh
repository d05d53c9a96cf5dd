#!/usr/bin/env bash
# Builds and runs every test: unit, widgets and integration (on Xvfb when there is no display).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "$top/build"
"$top/scripts/on-display.sh" ctest --output-on-failure -j"$(nproc)" "$@"
