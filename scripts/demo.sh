#!/usr/bin/env bash
# Runs the launcher end to end against the bundled publisher simulator: on your display, or
# on Xvfb when there is none. Screenshots and logs go to demo-output/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
# The next version, signed with the demo key, for the update step.
cmake --build "$top/build" --target demo_update_package >/dev/null
"$top/scripts/on-display.sh" "$top/scripts/demo-session.sh"
