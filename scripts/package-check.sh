#!/usr/bin/env bash
# Builds the Debian package from build/, reads its contents and Depends, installs it with
# apt-get, starts the installed programs against the publisher simulator, removes the package
# and checks that none of its files is left. It installs system-wide, so it needs root, and it
# never touches a vek package that was installed before it ran.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
folder=/usr/lib/vek

if [ "$(id -u)" -ne 0 ]; then
    echo "package check skipped: installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' vek 2>/dev/null | grep -q 'install ok installed'; then
    echo "package check skipped: a vek package is installed already and stays as it is"
    exit 0
fi

fail() {
    echo "package check FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d)
simulator_pid=""
installed=""
cleanup() {
    [ -n "$simulator_pid" ] && kill "$simulator_pid" 2>/dev/null && wait "$simulator_pid" 2>/dev/null
    [ -n "$installed" ] && apt-get remove -y -q vek >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

echo "== the package"
rm -f "$build"/vek_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$build"/vek_*.deb)
dpkg-deb -c "$deb" | awk '{ print $6 $7 $8 }' | sed 's|^\./|/|' >"$work/contents"
for file in $folder/vek $folder/Update $folder/vek-crash-helper $folder/libOstrel.so \
    /usr/bin/vek-\>../lib/vek/vek /usr/share/applications/vekvantor.desktop \
    /usr/share/icons/hicolor/16x16/apps/vekvantor.png /usr/share/icons/hicolor/256x256/apps/vekvantor.png; do
    grep -qxF "$file" "$work/contents" || fail "$file is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "   Depends: $depends"
for package in libqt6webenginecore6 libqt6webenginecore6-bin libqt6widgets6 libcurl4 xdg-utils; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends does not name $package"
done
desktop-file-validate "$top/packaging/vekvantor.desktop" || fail "the desktop entry is not valid"

echo "== installed with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install"; }
installed=yes
[ "$(readlink -f /usr/bin/vek)" = "$folder/vek" ] || fail "vek on PATH is not $folder/vek"
# The system's database, read as a new user would: whatever entries root's own HOME holds (an
# entry of the same name there hides the system's) and whatever XDG_DATA_DIRS the caller has set
# are not the package's to answer for.
grep -qE '^x-scheme-handler/vekvantor=(.*;)?vekvantor\.desktop;' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not name vekvantor.desktop for vekvantor: addresses"
mkdir -m 700 "$work/new-user"
handlers=$(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/new-user" gio mime x-scheme-handler/vekvantor 2>&1) || true
grep -q vekvantor.desktop <<<"$handlers" ||
    { echo "$handlers"; fail "the desktop does not know vekvantor.desktop for vekvantor: addresses"; }

# A player of our own: a new HOME, the simulator on loopback.
home="$work/home"
mkdir -p "$home/tmp" && mkdir -m 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
"$build/tools/bin/publisher-sim" >"$work/simulator.log" 2>&1 &
simulator_pid=$!
for _ in $(seq 100); do
    grep -q '^ready$' "$work/simulator.log" && break
    sleep 0.1
done
grep -q '^ready$' "$work/simulator.log" || fail "the publisher simulator did not start"

echo "== the installed vek as the engine's page process"
status=0
timeout 30 "$top/scripts/on-display.sh" vek --type=renderer >"$work/renderer.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/renderer.log"; fail "vek --type=renderer ended with $status"; }
echo "   ended at once with status 0"

echo "== the installed vek started by a player for the first time"
# It writes the player's own entries (shortcuts, the protocol's handler) before its first window.
handler="$XDG_DATA_HOME/applications/vekvantor.desktop"
timeout 30 "$top/scripts/on-display.sh" vek >"$work/first-start.log" 2>&1 &
first_start=$!
for _ in $(seq 200); do
    [ -f "$handler" ] && grep -q "^Exec=$folder/vek %u$" "$handler" && break
    sleep 0.1
done
kill "$first_start" 2>/dev/null || true
pkill -f "^$folder/" 2>/dev/null || true
wait "$first_start" 2>/dev/null || true
grep -q "^Exec=$folder/vek %u$" "$handler" 2>/dev/null ||
    { cat "$work/first-start.log"; fail "the first start wrote no handler for vekvantor: addresses"; }
echo "   wrote $handler"

echo "== removed"
files=$(grep -v '/$' "$work/contents" | sed 's/->.*//')
apt-get remove -y -q vek >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
installed=""
for file in $files $folder; do
    if [ -e "$file" ] || [ -L "$file" ]; then
        fail "$file is still there after the package was removed"
    fi
done
echo "   nothing of the package is left"
