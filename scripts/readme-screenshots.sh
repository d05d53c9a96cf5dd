#!/usr/bin/env bash
# Refreshes the README's pictures of the real windows from the screenshots the last
# scripts/demo.sh left in demo-output/: each a whole screen, scaled to half size.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shots="$top/demo-output"
pictures="$top/docs/screenshots"

# The README's name, then the demo's screenshot.
pairs=(
    login:05-login-page two-tabs:07-two-tabs system-menu:11-system-menu settings:11-settings
    notice:17-notice-both quit-question:12-quit-question updater:13-updater
)

mkdir -p "$pictures"
for pair in "${pairs[@]}"; do
    name=${pair%%:*} shot="$shots/${pair#*:}.png"
    [ -f "$shot" ] || { echo "no $shot: run scripts/demo.sh first" >&2; exit 1; }
    convert "$shot" -resize 50% -strip "$pictures/$name.png"
done
du -ch "$pictures"/*.png | tail -n 1
