#!/usr/bin/env bash
# Builds and runs every test: unit, widgets and integration (on Xvfb when there is no display),
# then the logic libraries' unit tests and every fuzz target briefly under ASan and UBSan, and
# (as root) the Debian package built, installed, started and removed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "$top/build"
"$top/scripts/on-display.sh" ctest --output-on-failure -j"$(nproc)" "$@"
"$top/scripts/sanitizers.sh"
"$top/scripts/package-check.sh"
