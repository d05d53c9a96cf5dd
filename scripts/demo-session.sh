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

# The main game window of "vek /vekD": it starts a login process that names it, and adopts
# page frames of other processes as its tabs. Until the login window and the game pages
# exist, two window agents play the logged-in pages: each sends its account, makes itself a
# child of the main window and announces itself, as a page frame does.
main_window() {
    local agent="$top/build/tests/programs/window-agent" dir log="$out/01-main-window.log"
    echo "== vek /vekD: the main game window with two game tabs"
    "$bin/vek" /vekD >"$log" 2>&1 &
    local pid=$! main=""
    for _ in $(seq 100); do
        main=$(xdotool search --name '^Vektra$' 2>/dev/null | head -n 1 || true)
        [ -n "$main" ] && grep -q "page role for the main window $main" "$log" && break
        sleep 0.1
    done
    echo "   main window $main; the login process it started:"
    grep "page role for the main window" "$log" | sed 's/^/     /'

    dir=$(mktemp -d)
    local n=0 pages=() agents=() accounts=("一区-玩家甲" "二区-玩家乙")
    for account in "${accounts[@]}"; do
        n=$((n + 1))
        mkfifo "$dir/$n"
        "$agent" "$account (a page process)" "Frame" hidden <"$dir/$n" >"$out/page-$n.log" 2>&1 &
        agents+=($!)
        eval "exec $((6 + n))>\"$dir/$n\""
        local page=""
        for _ in $(seq 100); do
            page=$(sed -n 's/^handle //p' "$out/page-$n.log")
            [ -n "$page" ] && break
            sleep 0.1
        done
        pages+=("$page")
        echo "copydata $main $account 2000" >&$((6 + n))
        echo "attach $main 4 30" >&$((6 + n))
        echo "post $main 1026 $page 0" >&$((6 + n))
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$main")"
        echo "move $page 4 30 $((WIDTH - 8)) $((HEIGHT - 34))" >&$((6 + n))
        echo "show" >&$((6 + n))
    done
    # The same server and account again is refused.
    echo "copydata $main ${accounts[0]} 2000" >&7
    sleep 1
    shot 01-main-window
    echo "   two tabs: screenshot 01-main-window.png"

    # Quit as a player does: the caption's close button, then "是" in the question.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --sync $((X + WIDTH - 15)) $((Y + 13)) click 1
    local box=""
    for _ in $(seq 50); do
        box=$(xdotool search --onlyvisible --name '^Vektra$' 2>/dev/null | grep -v "^$main\$" | head -n 1 || true)
        [ -n "$box" ] && break
        sleep 0.1
    done
    if [ -n "$box" ]; then
        sleep 0.3
        shot 01-quit-question
        eval "$(xdotool getwindowgeometry --shell "$box")"
        xdotool mousemove --sync $((X + WIDTH / 2 - 50)) $((Y + HEIGHT - 45)) click 1
        echo "   the close button asked first: screenshot 01-quit-question.png, then \"是\" was clicked"
    fi
    set +e
    wait "$pid"
    local status=$?
    set -e
    echo "   vek exit status $status"
    n=0
    for page in "${pages[@]}"; do
        n=$((n + 1))
        echo "   page $page (${accounts[$((n - 1))]}) answered and received:"
        grep -E '^(copydata|msg)' "$out/page-$n.log" | sort | uniq -c | sed 's/^/     /'
        echo "quit" >&$((6 + n)) 2>/dev/null || true
        eval "exec $((6 + n))>&-"
    done
    wait "${agents[@]}" 2>/dev/null || true
    rm -rf "$dir"
}

# The launcher's browser layer with its real clients, hosted by the browser agent (a test
# program) until the login and page windows use them: a game page in the game page's view, and
# the login page's client handing over a page command the page sends by script.
browser_layer() {
    local agent="$top/build/tests/programs/browser-agent" log
    echo "== the browser layer: a game page, and a login page's command"
    log="$out/04-browser-game.log"
    (sleep 8; echo quit) | "$agent" game "http://127.0.0.1:18401/browser/fullscreen.htm" >"$log" 2>&1 &
    local pid=$!
    for _ in $(seq 60); do
        grep -q '^loaded' "$log" && break
        sleep 0.1
    done
    sleep 1
    shot 04-browser-game
    wait "$pid" || true
    grep -E '^(BrowserCreated|loaded)' "$log" | sed 's/^/   /'
    echo "   (the game page in its view: screenshot 04-browser-game.png)"
    log="$out/05-browser-login.log"
    (sleep 6; echo quit) | "$agent" login "http://127.0.0.1:18401/browser/commands.htm?how=script" >"$log" 2>&1 || true
    grep -E '^handover' "$log" | sed 's/^/   /'
}

start_simulator
main_window
browser_layer
run_vek 02-browser-sub-process "--type=renderer"
stop_simulator
run_vek 03-no-network "/vekD"

echo
echo "Screenshots, the control gallery and logs: $out"
echo "Requests the simulator received: $out/simulator-requests.jsonl"
