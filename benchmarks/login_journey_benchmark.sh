#!/usr/bin/env bash
# The way into the game through the launcher, against a minimal Qt WebEngine program doing the
# same: `vek` (no arguments) to the login page's load end, the page's "loadgame" command to the
# game page's load end, and the memory of the process showing the game with its engine helpers.
# Runs login_journey_benchmark for `vek` and for plain_webengine, each run a fresh program in a
# fresh HOME, against the publisher simulator, and prints the medians. Builds nothing: build
# vek, publisher-sim, login_journey_benchmark and plain_webengine first.
#
#   benchmarks/login_journey_benchmark.sh [-n RUNS] [-b BUILD_DIR] [-p PLAIN_FLAGS] [-s] [-i]
#                                          [-c BUSY_LOOPS] [-r]
#
#   -n  runs per program (5); one run of each comes first and is not counted, so that both find
#       the engine's files in the page cache
#   -b  build folder (build/ of this checkout)
#   -p  engine switches for the plain program; by default those the launcher gave its page
#       process in the uncounted run, less its folders and log
#   -s  the plain program draws its views in software, as the launcher does on a software GL
#   -i  the plain program runs at niceness 19, as the launcher runs its page process
#   -c  that many busy loops compete for the processors during the runs, as other programs on a
#       player's machine do
#   -r  print every run's line as well
#
# Everything runs in a private network namespace, so the simulator's fixed loopback ports stay
# free for whatever else runs on the machine, and without a display on a private Xvfb server.
# Each run first waits up to two minutes for the machine to be quiet; the summary says how busy
# it was, and when another program had the engine loaded, which lowers PSS.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"
# shellcheck source=benchmarks/await-simulator.sh
source "$here/await-simulator.sh"
# shellcheck source=benchmarks/private-display.sh
source "$here/private-display.sh"

run_privately_on_display LOGIN_JOURNEY_BENCHMARK_INSIDE "$0" "$@"

runs=5
build="$top/build"
plain_flags=""
plain_flags_given=0
software=0
plain_nice=0
busy_loops=0
raw=0
while getopts "n:b:p:sic:r" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        b) build="$(cd "$OPTARG" && pwd)" ;;
        p) plain_flags="$OPTARG"; plain_flags_given=1 ;;
        s) software=1 ;;
        i) plain_nice=19 ;;
        c) busy_loops="$OPTARG" ;;
        r) raw=1 ;;
        *) sed -n '2,26p' "$0" >&2; exit 2 ;;
    esac
done

driver="$build/benchmarks/login_journey_benchmark"
plain="$build/benchmarks/plain_webengine"
simulator="$build/tools/bin/publisher-sim"
for file in "$driver" "$plain" "$simulator" "$build/bin/vek" "$build/bin/libOstrel.so"; do
    if [[ ! -e "$file" ]]; then
        echo "no $file: build vek, publisher-sim, login_journey_benchmark and plain_webengine first" >&2
        exit 2
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/login-journey-benchmark-XXXXXX")"
simulator_pid=""
busy_pids=()
cleanup() {
    for pid in "$simulator_pid" ${busy_pids[@]+"${busy_pids[@]}"}; do
        if [[ -n "$pid" ]]; then
            kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
# The runs' temporary HOMEs go here too.
export TMPDIR="$work"
unset QTWEBENGINE_CHROMIUM_FLAGS QTWEBENGINE_DISABLE_SANDBOX

# The journey's pages, with the benchmark's login page (at the launcher's own login address, so
# no redirect) and a game page that says when it has loaded.
mkdir "$work/content"
cp -r "$top/tests/data/journey/." "$work/content/"
cp -r "$here/login_journey/client/." "$work/content/client/"
requests="$work/requests.jsonl"
touch "$requests"
"$simulator" --content "$work/content" --log "$requests" >"$work/simulator.out" 2>&1 &
simulator_pid=$!
await_simulator "$work/simulator.out"
login_url="http://127.0.0.1:18401/login.htm"

results="$work/results"
flags_file="$work/launcher-flags"
plain_arguments=(--plain-nice="$plain_nice")
if [[ "$software" == 1 ]]; then
    plain_arguments+=(--plain-argument=--software-scene-graph)
fi
run_number=0

# Hundredths of a processor busy over the last second, by anyone.
machine_busy() {
    local before after
    before=($(awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat))
    sleep 1
    after=($(awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat))
    echo $(((after[0] - before[0]) * 100 * $(nproc) / (after[1] - before[1] + 1)))
}

# Other work skews the timings, and another program's engine PSS too: each run waits a while for
# the machine to quieten down (the busy loops of -c are this script's own and do not count).
wait_for_quiet() {
    local waited=0 busy allowed=$((25 + busy_loops * 100))
    while ((waited < 120)); do
        busy=$(machine_busy)
        if ((busy <= allowed)) && ! grep -qs libQt6WebEngineCore /proc/[0-9]*/maps; then
            return
        fi
        if ((waited == 0)); then
            echo "the machine is busy or another program has the engine loaded; waiting up to 120 s" >&2
        fi
        waited=$((waited + 1))
    done
    echo "still busy; running anyway" >&2
}

run() {  # vek or plain, counted (1) or not (0)
    local line log
    wait_for_quiet
    run_number=$((run_number + 1))
    log="$work/run-$run_number-$1.err"
    if [[ "$1" == vek ]]; then
        # A program folder of its own each time: its "Oraven.ini" names the login page.
        local folder="$work/vek-$run_number"
        mkdir "$folder"
        cp "$build/bin/vek" "$build/bin/libOstrel.so" "$folder/"
        printf '[Login]\r\nloginUrl=%s\r\n' "$login_url" >"$folder/Oraven.ini"
        line="$("$driver" --requests="$requests" --vek="$folder/vek" --flags-out="$flags_file" 2>"$log")" || true
    else
        line="$(QTWEBENGINE_CHROMIUM_FLAGS="$plain_flags" "$driver" --requests="$requests" --plain="$plain" \
            --login="$login_url" "${plain_arguments[@]}" 2>"$log")" || true
    fi
    if [[ -z "$line" ]]; then
        echo "a $1 run failed:" >&2
        cat "$log" >&2
        exit 1
    fi
    if [[ "$2" == 1 ]]; then
        echo "$line" >>"$results"
        if [[ "$raw" == 1 ]]; then
            echo "$line"
        fi
    fi
}

for ((i = 0; i < busy_loops; ++i)); do
    (while :; do :; done) &
    busy_pids+=($!)
done

run vek 0
if [[ "$plain_flags_given" == 0 ]]; then
    plain_flags="$(cat "$flags_file")"
fi
run plain 0
# Alternating, so that a slow spell of the machine falls on both programs.
for ((i = 0; i < runs; ++i)); do
    run plain 1
    run vek 1
done

awk -v runs="$runs" -v plain_flags="$plain_flags" -v software="$software" -v plain_nice="$plain_nice" \
    -v busy_loops="$busy_loops" -f "$here/run-fields.awk" -f <(printf '%s\n' '
function verdict(ratio) { return ratio <= 1.2 ? "met" : "NOT met" }
{
    p = field("program")
    login[p] = login[p] " " field("login_ms")
    game[p] = game[p] " " field("game_ms")
    pss[p] = pss[p] " " field("page_pss_kib") / 1024
    unique[p] = unique[p] " " field("page_unique_kib") / 1024
    mainpss[p] = mainpss[p] " " field("main_pss_kib") / 1024
    processes[p] = processes[p] " " field("page_processes")
    busy[p] = busy[p] " " field("busy_processors")
    nice[p] = field("page_nice")
    views[p] = "login " field("login_view") ", game " field("game_view") " (a second later " \
               field("game_view_later") ")"
    if (field("game_view") != field("game_view_later")) ++resized[p]
    if (field("foreign_engines") + 0 > 0) ++crowded
    delete seen
    for (i = 1; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[1] ~ /^(at|after)_/) {
            if (!((p, kv[1]) in steps)) order[p] = order[p] " " kv[1]
            steps[p, kv[1]] = steps[p, kv[1]] " " kv[2]
        } else if (i > 1 && kv[1] !~ /_/ && kv[1] != "load" && kv[1] != "program") {
            seen[kv[1]] += kv[2]
        }
    }
    for (r in seen) {
        if (!((p, r) in roles)) rolelist[p] = rolelist[p] " " r
        roles[p, r] = roles[p, r] " " seen[r] / 1024
    }
}
END {
    printf "%d fresh runs per program, medians\n", runs
    printf "plain switches: %s%s%s\n", plain_flags, software ? " (views drawn in software)" : "",
           plain_nice ? " (at niceness " plain_nice ")" : ""
    if (busy_loops) printf "%d busy loops competed for the processors\n", busy_loops
    printf "%-10s %9s %9s %13s %16s %10s %13s\n", "", "login ms", "game ms", "page PSS MiB", "page unique MiB",
           "processes", "main PSS MiB"
    for (m = 0; m < 2; ++m) {
        p = m ? "vek" : "plain"
        l[p] = median(login[p]); g[p] = median(game[p]); s[p] = median(pss[p]); u[p] = median(unique[p])
        printf "%-10s %9.0f %9.0f %13.1f %16.1f %10d %13.1f\n", p, l[p], g[p], s[p], u[p], median(processes[p]),
               median(mainpss[p])
    }
    printf "%-10s %9.2f %9.2f %13.2f %16.2f\n", "vek/plain", l["vek"] / l["plain"], g["vek"] / g["plain"],
           s["vek"] / s["plain"], (u["vek"] > 0 && u["plain"] > 0) ? u["vek"] / u["plain"] : 0
    printf "target vek/plain <= 1.2: login %s, game %s\n", verdict(l["vek"] / l["plain"]),
           verdict(g["vek"] / g["plain"])
    print "login ms: program started -> the login page has loaded (its load event, seen by the simulator)"
    print "game ms: the login page sends \"loadgame\" -> the game page has loaded in its view"
    print "page PSS: the process showing the game with its engine helpers, 2 s after the load (the"
    print "  launcher: the login process turned page process; plain: the whole program)"
    print "page unique: the same processes, each physical page counted once (root only; 0 otherwise);"
    print "  unlike PSS it is not lowered by the launcher main window mapping the same libraries"
    print "main PSS: the launcher main window process, not part of the comparison"
    for (m = 0; m < 2; ++m) {
        p = m ? "vek" : "plain"
        printf "\n%s steps, medians (at_: ms from start; after_: ms from the command):\n", p
        n = split(order[p], names, " ")
        for (i = 1; i <= n; ++i) printf "  %-18s %8.0f\n", names[i], median(steps[p, names[i]])
        printf "%s views: %s\n", p, views[p]
        if (resized[p]) printf "%s: in %d runs the game page loaded at another size than it had a second later\n", p, resized[p]
        printf "%s page processes, median PSS MiB:", p
        n = split(rolelist[p], names, " ")
        for (i = 1; i <= n; ++i) printf " %s=%.1f", names[i], median(roles[p, names[i]])
        printf "\n"
    }
    printf "\nthe launcher page process runs at niceness %s; busy processors (anyone'"'"'s) from start to the\n",
           nice["vek"]
    printf "game page'"'"'s load end, median: plain %.2f, vek %.2f (a run alone keeps under one busy)\n",
           median(busy["plain"]), median(busy["vek"])
    if (crowded) printf "note: in %d runs other programs had the engine loaded, which lowers PSS\n", crowded
}') "$results"
