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

start_simulator() {  # extra arguments go to the simulator
    "$top/build/tools/bin/publisher-sim" --log "$out/simulator-requests.jsonl" \
        --certificate-out "$home/simulator-authority.pem" "$@" >"$out/simulator.log" 2>&1 &
    simulator_pid=$!
    for _ in $(seq 100); do
        if grep -q '^ready$' "$out/simulator.log"; then
            # The login page is HTTPS: this HOME's browser trusts the simulator's authority.
            "$top/scripts/trust-simulator.sh" "$home/simulator-authority.pem" >/dev/null
            return 0
        fi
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
        # From elsewhere: a click where the pointer already rests may not reach the new box.
        xdotool mousemove --sync 0 0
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

# Waits up to $2 seconds (10 by default) for a line matching $1 in the journey's log.
wait_for_log() {
    for _ in $(seq $((${2:-10} * 10))); do
        grep -q "$1" "$out/05-journey.log" && return 0
        sleep 0.1
    done
    echo "   (waited in vain for: $1)"
    return 1
}

# The visible window titled $1, of width $2 when given (the login window and the main window
# share their title), as xdotool's shell variables X, Y, WIDTH, HEIGHT.
window_with_width() {
    local id
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id")"
            [ -z "${2:-}" ] || [ "$WIDTH" = "$2" ] && return 0
        done
        sleep 0.1
    done
    echo "   (no window \"$1\" ${2:-of any width} appeared)"
    return 1
}

# Waits until the login page has finished loading $1 times in all.
wait_for_login_page() {
    for _ in $(seq 200); do
        [ "$(grep -c 'vek.loginpages: https://' "$out/05-journey.log")" -ge "$1" ] && sleep 0.5 && return 0
        sleep 0.1
    done
    echo "   (the login page did not load)"
}

# A message box (a window titled "Vektra" narrower than the launcher's other windows) as
# xdotool's shell variables; false when none shows.
message_box() {
    local id
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --name '^Vektra$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id")"
            [ "$WIDTH" -lt 800 ] && sleep 0.3 && return 0
        done
        sleep 0.1
    done
    return 1
}

# "登录其他账号" in the main window's caption, then "是": a login for a new tab.
add_account() {
    xdotool mousemove --sync $((main_width - 322)) 14 click 1
    window_with_width 登录其他账号 280 && xdotool mousemove --sync $((X + 90)) $((Y + 115)) click 1
}

# A click at a point of the login page: the page fills the 1102-pixel login window.
click_login_page() {
    window_with_width Vektra 1102 && xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
}

# An item of the caption's "系统" menu, `$1` presses of Down from the top; with `$2`, a
# screenshot of that name is taken of the open menu with the item highlighted.
system_menu_item() {
    xdotool mousemove --sync $((main_width - 163)) 14 click 1
    sleep 0.7
    for _ in $(seq "$1"); do xdotool key Down; done
    if [ $# -gt 1 ]; then
        sleep 0.3
        shot "$2"
    fi
    xdotool key Return
}

# Files below HOME in the Flash objects and the Internet cache, on one line.
cached_files() {
    (cd "$HOME" && find .macromedia .cache/Vantor/INetCache -type f 2>/dev/null | sort | tr '\n' ' ')
}

# "清除缓存" with a Flash object, a cached page and a cookie in place; then the settings dialog,
# where Ctrl+B becomes the boss key and hides the launcher at once.
cache_and_settings() {
    local flash="$HOME/.macromedia/Flash_Player/#SharedObjects/localhost/vektra.swf"
    local cache="$XDG_CACHE_HOME/Vantor/INetCache"
    mkdir -p "$flash" "$cache/Content/7F3A" "$cache/Cookies"
    echo saved >"$flash/progress.sol"
    echo page >"$cache/Content/7F3A/news.htm"
    echo alice >"$cache/Cookies/alice@vantor.txt"
    echo "   before \"清除缓存\": $(cached_files)"
    system_menu_item 3
    if message_box; then
        shot 11-cache-cleared
        xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 45)) click 1
    fi
    sleep 0.5
    echo "   it said \"缓存清除完毕！\" (screenshot 11-cache-cleared.png); left: $(cached_files)"

    system_menu_item 4 11-system-menu
    if window_with_width 设置; then
        sleep 0.3
        shot 11-settings
        # The boss key's field, Ctrl+B, then "确定".
        xdotool mousemove --sync $((X + 225)) $((Y + 72)) click 1
        xdotool key ctrl+b
        sleep 0.3
        shot 11-settings-ctrl-b
        xdotool mousemove --sync $((X + 120)) $((Y + 307)) click 1
        sleep 0.5
        echo "   \"系统\" → \"设置...\" (screenshot 11-system-menu.png, 11-settings.png): Ctrl+B typed into the boss key's field" \
            "(11-settings-ctrl-b.png) and saved: $(tr -d '\r' <"$programs/Statistic.ini" | grep ShortKey)"
        xdotool key ctrl+b
        sleep 1
        shot 11-ctrl-b-hidden
        xdotool key ctrl+b
        sleep 1.5
        shot 11-ctrl-b-back
        echo "   Ctrl+B hid the launcher (11-ctrl-b-hidden.png) and brought it back (11-ctrl-b-back.png)"
    fi
}

# The engine's renderers started by this journey's own launcher processes, so that nothing else
# on the display is touched: each process's zygote forks them, and they keep its command line.
journey_renderers() {
    local pid zygote
    for pid in $(pgrep -f "$programs/vek"); do
        for zygote in $(pgrep -P "$pid" -f -- '--type=zygote'); do
            pgrep -P "$zygote" || true
        done
    done
}

# Every game's renderer killed: each tab loads its game again by itself.
renderers_killed() {
    local renderers
    renderers=$(journey_renderers | tr '\n' ' ')
    [ -n "$renderers" ] || return 0
    # shellcheck disable=SC2086
    kill -KILL $renderers
    sleep 3
    shot 11-renderers-back
    echo "   the games' renderers killed ($renderers): each tab reloaded its game by itself" \
        "(11-renderers-back.png):"
    grep 'vek.renderer' "$out/05-journey.log" | sed 's/^/     /'
}

# The player's whole journey with the real launcher: vek, its login process showing the
# publisher's login page (HTTPS, from the simulator), the game in a tab, a second account in a
# second tab, a QQ login through the launcher's own pop-up, a refused duplicate, favourites,
# and quitting.
journey() {
    local log="$out/05-journey.log" main_width=0 programs="$home/journey/vek"
    echo "== the player's journey: vek, log in, play, add accounts, quit"
    # A program folder of its own: the settings it saves stay out of the build.
    mkdir -p "$programs" && cp "$bin/vek" "$bin/libOstrel.so" "$bin/vek-crash-helper" "$programs/"
    "$programs/vek" >"$log" 2>&1 &
    local pid=$!
    wait_for_login_page 1
    shot 05-login-page
    echo "   the login page (HTTPS) in the login window: screenshot 05-login-page.png; \"登录\" as alice"
    click_login_page 583 337
    wait_for_log "accepted as tab 1" 20 && sleep 2
    shot 06-game-tab
    echo "   the game in its tab, the two feed links in the caption bar: screenshot 06-game-tab.png"
    grep "feed link shown" "$log" | sed 's/^vek.mainwindow: /     /'
    echo "   the start, counted and reported to the client host:"
    grep -o '"/active.htm?[^"]*"' "$out/simulator-requests.jsonl" | head -n 1 | sed 's/^/     /'
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --class '#32770' | head -n 1)")"
    main_width=$WIDTH

    # A second account in this window, typed into the login page.
    add_account
    wait_for_login_page 2
    click_login_page 583 280 && xdotool key ctrl+a && xdotool type bob
    click_login_page 583 337
    wait_for_log "accepted as tab 2" 20 && sleep 2
    shot 07-two-tabs
    echo "   bob in a second tab: screenshot 07-two-tabs.png"

    # alice once more: refused, and that login ends.
    add_account
    wait_for_login_page 3
    click_login_page 583 337
    if message_box; then
        shot 08-refused
        echo "   $(grep 'login refused' "$log" | sed 's/^vek.login: //') (screenshot 08-refused.png)"
        xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 45)) click 1
    fi

    # QQ: the login page asks for a pop-up, the launcher opens its own window on it.
    sleep 1
    add_account
    wait_for_login_page 4
    click_login_page 440 391
    if window_with_width QQ账号安全登录 790; then
        sleep 1.5
        shot 09-qq-pop-up
        echo "   the QQ authorisation in the launcher's pop-up: screenshot 09-qq-pop-up.png"
        xdotool mousemove --sync $((X + 395)) $((Y + 277)) click 1
    fi
    wait_for_log "accepted as tab 3" 20 && sleep 2
    shot 10-three-tabs
    echo "   the QQ player in a third tab: screenshot 10-three-tabs.png"
    grep "accepted as tab" "$log" | sed 's/^/   /'

    # Ctrl+D in the game page: the favourites dialog proposes the page's title.
    xdotool mousemove --sync $((main_width / 2)) 400 click 1
    xdotool key ctrl+d
    if window_with_width 添加收藏; then
        sleep 0.5
        shot 11-favourites
        xdotool key Return
        sleep 0.5
        echo "   Ctrl+D saved the page (screenshot 11-favourites.png):"
        for file in "$HOME"/Favorites/*.url; do echo "     $(basename "$file"):"; tr -d '\r' <"$file" | sed 's/^/       /'; done
    fi

    # The boss key: F10 hides the launcher with every game, F10 brings all of it back as it was.
    local before
    before=$(pgrep -fc "$programs/vek" || true)
    xdotool key F10
    sleep 1
    shot 11-boss-key-hidden
    xdotool key F10
    sleep 1.5
    shot 11-boss-key-back
    echo "   F10 hid the launcher (screenshot 11-boss-key-hidden.png) and F10 brought it back with its" \
        "tabs (11-boss-key-back.png): launcher processes $before before, $(pgrep -fc "$programs/vek" || true) after"

    cache_and_settings
    renderers_killed

    # Quit: the caption's close button, then "是".
    xdotool mousemove --sync $((main_width - 15)) 13 click 1
    if message_box; then
        shot 12-quit-question
        xdotool mousemove --sync $((X + WIDTH / 2 - 50)) $((Y + HEIGHT - 45)) click 1
    fi
    set +e
    wait "$pid"
    local status=$?
    set -e
    sleep 1
    echo "   vek exit status $status; launcher processes left: $(pgrep -fc "$programs/vek" || true)"
}

# The publisher's notice in each of its three layouts, one run of vek each in a copy of the
# program folder: a window agent stands in for the first tab, a few seconds after which the main
# window shows the notice the simulator serves for today at the bottom-right corner.
notice() {
    local programs="$home/notice/vek" agent="$top/build/tests/programs/window-agent"
    local fifo="$home/notice/page" layout log pid main login page agent_pid
    echo "== the publisher's notice, in each layout"
    mkdir -p "$programs" && cp "$bin/vek" "$bin/libOstrel.so" "$bin/vek-crash-helper" "$programs/"
    mkfifo "$fifo"
    for layout in picture both text; do
        curl -s -o /dev/null -X POST http://127.0.0.1:18401/__sim/notice --data "{\"layout\":\"$layout\"}"
        log="$out/17-notice-$layout.log"
        "$programs/vek" >"$log" 2>&1 &
        pid=$! main="" login="" page=""
        for _ in $(seq 300); do
            main=$(sed -n 's/.*page role for the main window \([0-9]*\) .*/\1/p' "$log" | head -n 1)
            login=$(pgrep -P "$pid" -f '/newgm' | head -n 1 || true)
            [ -n "$main" ] && [ -n "$login" ] && break
            sleep 0.1
        done
        kill "$login" 2>/dev/null || true
        "$agent" "Notice demo page" "Frame" hidden <"$fifo" >"$out/17-notice-agent.log" 2>&1 &
        agent_pid=$!
        exec 9>"$fifo"
        for _ in $(seq 100); do
            page=$(sed -n 's/^handle //p' "$out/17-notice-agent.log")
            [ -n "$page" ] && break
            sleep 0.1
        done
        echo "attach $main 4 30" >&9; echo "post $main 1026 $page 0" >&9; echo "show" >&9
        for _ in $(seq 150); do
            grep -q 'vek.notice: notice .* laid out at' "$log" && break
            sleep 0.1
        done
        sleep 1
        shot "17-notice-$layout"
        echo "   $layout: $(grep -o 'notice [^ ]* laid out at.*' "$log" | head -n 1) (screenshot 17-notice-$layout.png)"
        echo "quit" >&9; exec 9>&-
        wait "$agent_pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    echo "   remembered beside the program, in Statistic.ini:"
    iconv -f CP936 -t UTF-8 "$programs/Statistic.ini" | tr -d '\r' | grep -E '^Pop' | cut -c1-150 | sed 's/^/     /'
    curl -s -o /dev/null -X POST http://127.0.0.1:18401/__sim/reset
}

# Tells the running simulator how to answer a path: role, path, mode, and a body (JSON string
# contents; none when empty) and a delay in ms when given.
simulator_rule() {
    local body=""
    [ -n "${4:-}" ] && body=",\"body\":\"$4\""
    curl -s -o /dev/null -X POST http://127.0.0.1:18401/__sim/behaviour --data \
        "{\"role\":\"$1\",\"path\":\"$2\",\"mode\":\"$3\"$body,\"delayMs\":${5:-200}}"
}

# The same for a download cut at byte $3 of the file.
simulator_rule_cut() {
    curl -s -o /dev/null -X POST http://127.0.0.1:18401/__sim/behaviour --data \
        "{\"role\":\"$1\",\"path\":\"$2\",\"mode\":\"cut\",\"atByte\":$3}"
}

# A crash: the login process showing the login page gets SIGSEGV. Its crash helper writes the
# minidump and the system summary to ~/Documents/Vantor/dump/ and starts the publisher's crash
# reporter, here a stand-in that records its arguments; lldb shows the dump. In a copy of the
# program folder, so the build stays as it is.
crash() {
    local log="$out/15-crash.log" programs="$home/crash/vek" dumps="$home/Documents/Vantor/dump"
    echo "== a crash: the login process gets SIGSEGV"
    mkdir -p "$programs" && cp "$bin/vek" "$bin/libOstrel.so" "$bin/vek-crash-helper" "$programs/"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/15-reporter-arguments.txt"\n' "$out" >"$programs/Mendrel"
    chmod +x "$programs/Mendrel"
    "$programs/vek" >"$log" 2>&1 &
    local pid=$! login=""
    for _ in $(seq 300); do
        grep -q 'vek.loginpages: https://' "$log" && login=$(pgrep -P "$pid" -f '/newgm' | head -n 1) && break
        sleep 0.1
    done
    echo "   main process $pid and login process $login, each with its crash helper" \
        "(helpers running: $(pgrep -fc "^$programs/vek-crash-helper"))"
    kill -SEGV "$login"
    for _ in $(seq 100); do
        [ -s "$out/15-reporter-arguments.txt" ] && break
        sleep 0.1
    done
    echo "   left in ~/Documents/Vantor/dump:"
    ls -l "$dumps" | tail -n +2 | awk '{ print "     " $5 " bytes  " $NF }'
    echo "   the reporter was started as: Mendrel $(tr '\n' ' ' <"$out/15-reporter-arguments.txt")"
    cp "$dumps"/*.txt "$out/15-crash-summary.txt"
    echo "   the summary (code page 936), first lines:"
    iconv -f CP936 -t UTF-8 "$out/15-crash-summary.txt" | tr -d '\r' | sed -n '1,15p' | cut -c1-150 | sed 's/^/     /'
    if command -v lldb >/dev/null; then
        lldb -b -c "$dumps"/*.dmp -o 'bt 6' 2>/dev/null | grep -E 'stop reason|frame #' | sed 's/^/   /' \
            >"$out/15-crash-backtrace.txt" || true
        echo "   lldb on the dump (15-crash-backtrace.txt):"
        head -n 5 "$out/15-crash-backtrace.txt" | cut -c1-150
    fi
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    pkill -f "^$programs/" || true
}

# The launcher's entries on the desktop: every normal start (the journey's and the crash step's)
# refreshed the shortcuts and registered the "vekvantor:" protocol; "/uninst" from the crash
# step's program folder takes the handler away and leaves the shortcuts to the uninstaller.
shell_entries() {
    local programs="$home/crash/vek" menu="$XDG_DATA_HOME/applications"
    echo "== the desktop entries"
    for entry in "$HOME/Desktop/Vektra.desktop" "$menu/登录器/Vektra.desktop" "$menu/vekvantor.desktop"; do
        echo "   ${entry#"$home"/}: $(grep -E '^(Exec|MimeType)=' "$entry" | tr '\n' ' ')"
    done
    echo "   default handler of vekvantor: addresses: $(xdg-mime query default x-scheme-handler/vekvantor)"
    "$programs/vek" /uninst >"$out/16-uninstall.log" 2>&1 || true
    echo "   after vek /uninst: handler entry $([ -e "$menu/vekvantor.desktop" ] && echo kept || echo removed)," \
        "default handler \"$(xdg-mime query default x-scheme-handler/vekvantor)\"," \
        "desktop shortcut $([ -e "$HOME/Desktop/Vektra.desktop" ] && echo kept || echo removed)"
}

# The publisher publishes the next version, its manifest signed: three rounds, each in a copy of
# the program folder of its own, so the build stays as it is. First the package cannot be had:
# Update says so in one box and starts the installed vek, which remembers the failure and opens
# its login window instead of handing over again. Then a whole update: vek hands over to Update,
# which ends it, fetches and checks the signed manifest, downloads the package, replaces the
# version library and starts the new vek. Last, a download cut at half the package, which the
# updater continues from there with a range request.
update_folder() {  # a fresh copy of the program folder named $1; its path on stdout
    local programs="$home/Program Files/$1"
    mkdir -p "$programs" && cp "$bin/vek" "$bin/Update" "$bin/libOstrel.so" "$bin/vek-crash-helper" "$programs/"
    echo "$programs"
}

update() {
    local log package next programs address
    # The build names the package after the next version on the scale.
    package=$(ls "$top"/build/demo-package/vek-*.zip | head -n 1)
    next=$(basename "$package" .zip) && next=${next#vek-}
    address="http://127.0.0.1:18401/update/vek-$next.zip"
    # The simulator once more, with the signed package among its files.
    stop_simulator
    rm -rf "$home/content" && cp -r "$top/tools/publisher-sim/content" "$home/content"
    cp "$package" "$package.manifest" "$home/content/client/update/"
    start_simulator --content "$home/content"
    simulator_rule client /update/Configvek.htm body \
        "[VerKey]\\r\\nvekVer=$next\\r\\nUpdAddr=$address\\r\\n"

    echo "== version $next published, its package missing: one box, then the installed version"
    log="$out/13-update-failed.log"
    programs=$(update_folder vek-failing)
    simulator_rule client "/update/vek-$next.zip" 404
    ("$programs/vek" >"$log" 2>&1 &)
    if message_box; then
        shot 13-update-failed
        echo "   the updater's box: screenshot 13-update-failed.png"
        xdotool mousemove --sync 0 0
        xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 45)) click 1
    fi
    for _ in $(seq 300); do
        grep -q "login process" "$log" && break
        sleep 0.1
    done
    grep -E "updater started|download ended|progress dialog ended|launcher restarted|installed version is started|login process" \
        "$log" | sed 's/^/   /'
    echo "   the player's record: $(grep -E '^(version|failure|failedAt)=' "$XDG_DATA_HOME/Vantor/Halvard/Update.ini" | tr '\n' ' ')"
    pkill -f "^$programs/vek" || true
    simulator_rule client "/update/vek-$next.zip" normal

    echo "== version $next published: vek → Update → the new vek"
    log="$out/13-update.log"
    programs=$(update_folder vek)
    # Slowly, so that the progress dialog can be seen.
    simulator_rule client "/update/vek-$next.zip" slow "" 300
    # In a subshell: the updater ends this vek, which is no job of the demo's.
    ("$programs/vek" >"$log" 2>&1 &)
    if window_with_width "Vektra, 微端版本下载中..."; then
        sleep 1
        shot 13-updater
        echo "   the updater's progress dialog: screenshot 13-updater.png"
    fi
    for _ in $(seq 400); do
        grep -q "installed version $next" "$log" && break
        sleep 0.1
    done
    grep -E "updater started|download ended|progress dialog ended|launcher restarted|installed version" "$log" |
        sed 's/^/   /'
    if window_with_width Vektra; then
        sleep 3
        shot 14-new-version
        echo "   the new version's login window: screenshot 14-new-version.png"
    fi
    pkill -f "^$programs/vek" || true

    echo "== the same update, the line cut at half the package: the updater asks for the rest"
    log="$out/13-update-resumed.log"
    programs=$(update_folder vek-resumed)
    simulator_rule_cut client "/update/vek-$next.zip" $(($(stat -c %s "$package") / 2))
    ("$programs/vek" >"$log" 2>&1 &)
    for _ in $(seq 400); do
        grep -q "installed version $next" "$log" && break
        sleep 0.1
    done
    grep -E "broke off|continuing the package|download ended|installed version" "$log" | sed 's/^/   /'
    echo "   the simulator's log of the package: $(grep "\"/update/vek-$next.zip\"" "$out/simulator-requests.jsonl" |
        grep -o '"Range":"[^"]*"\|"status":[0-9]*' | tr '\n' ' ')"
    pkill -f "^$programs/vek" || true
    sleep 1
    echo "   launcher processes left: $(pgrep -fc "^$home/Program Files/" || true)"
}

start_simulator
journey
notice
crash
shell_entries
update
run_vek 02-browser-sub-process "--type=renderer"
stop_simulator
run_vek 03-no-network "/vekD"

echo
echo "Screenshots, the control gallery and logs: $out"
echo "Requests the simulator received: $out/simulator-requests.jsonl"
