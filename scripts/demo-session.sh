#!/usr/bin/env bash
# The demo itself, already on an X display. Runs in a throw-away HOME so the player's own
# files are never touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/bin"
out="$top/demo-output"
rm -rf "$out" && mkdir -p "$out"

home=$(mktemp -d)
simulator_pid=""
cleanup() {
    [ -n "$simulator_pid" ] && kill "$simulator_pid" 2>/dev/null && wait "$simulator_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
mkdir -p "$TMPDIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# Start-up explains each step it takes.
export QT_LOGGING_RULES="vek.*=true"

shot() { import -window root "$out/$1.png" 2>/dev/null || echo "(no screenshot: $1)"; }

start_simulator() {
    "$top/build/tools/bin/publisher-sim" --log "$out/simulator-requests.jsonl" >"$out/simulator.log" 2>&1 &
    simulator_pid=$!
    for _ in $(seq 100); do
        grep -q '^ready$' "$out/simulator.log" && return 0
        sleep 0.1
    done
    echo "the publisher simulator did not start; see $out/simulator.log" >&2
    exit 1
}

stop_simulator() {
    kill "$simulator_pid" && wait "$simulator_pid" 2>/dev/null || true
    simulator_pid=""
}

# Runs vek; when it opens a window titled "Vektra" (the message box), takes a screenshot and
# clicks its button as a player would.
run_vek() {
    local name=$1
    shift
    echo "== vek $* ($name)"
    "$bin/vek" "$@" >"$out/$name.log" 2>&1 &
    local pid=$!
    local window=""
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        window=$(xdotool search --onlyvisible --name '^Vektra$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -n "$window" ]; then
        sleep 0.5
        shot "$name"
        eval "$(xdotool getwindowgeometry --shell "$window")"
        xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 45)) click 1
        echo "   (a window titled Vektra appeared: screenshot $name.png, then its button was clicked)"
    fi
    set +e
    wait "$pid"
    local status=$?
    set -e
    sed 's/^/   /' "$out/$name.log"
    echo "   exit status $status"
}

echo "== the skinned controls, rendered with the committed art"
"$top/build/tools/bin/skin-gallery" "$out/gallery" 2>/dev/null && ls "$out/gallery" | sed 's/^/   gallery\//'

# Two processes cooperating through the window layer, as the main window and a page frame do:
# a post, a sent WM_COPYDATA answered by the other process, and one window attached into the
# other's. The agents are the test programs of the window layer.
window_layer() {
    local agent="$top/build/tests/programs/window-agent" dir
    dir=$(mktemp -d)
    mkfifo "$dir/a" "$dir/b"
    "$agent" "Main window (process A)" "#32770" <"$dir/a" >"$out/agent-a.log" 2>&1 &
    exec 7>"$dir/a"
    "$agent" "Page frame (process B)" "#32770" hidden <"$dir/b" >"$out/agent-b.log" 2>&1 &
    exec 8>"$dir/b"
    local a="" b=""
    for _ in $(seq 100); do
        a=$(sed -n 's/^handle //p' "$out/agent-a.log"); b=$(sed -n 's/^handle //p' "$out/agent-b.log")
        [ -n "$a" ] && [ -n "$b" ] && break
        sleep 0.1
    done
    echo "attach $a 20 40" >&8; echo "show" >&8
    echo "post $b 1029 1 0" >&7
    echo "copydata $a 服务器-玩家 2000" >&8
    echo "copydata $a 服务器-玩家 2000" >&8
    sleep 1
    shot 00-window-layer
    # The page goes first: its window dies with the main window's.
    echo "quit" >&8; exec 8>&-
    sleep 0.5
    echo "quit" >&7; exec 7>&-
    wait || true
    rm -rf "$dir"
    echo "   A ($a) received:"; grep -E '^(msg|data)' "$out/agent-a.log" | sed 's/^/     /'
    echo "   B ($b) received and answered:"; grep -E '^(msg|data|copydata|attach)' "$out/agent-b.log" | sed 's/^/     /'
    echo "   (B's window inside A's: screenshot 00-window-layer.png)"
}

echo "== the window layer: two processes"
window_layer

start_simulator
run_vek 01-start "/vekD"
run_vek 02-browser-sub-process "--type=renderer"
stop_simulator
run_vek 03-no-network "/vekD"

echo
echo "Screenshots, the control gallery and logs: $out"
echo "Requests the simulator received: $out/simulator-requests.jsonl"
