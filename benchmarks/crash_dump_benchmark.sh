#!/usr/bin/env bash
# What a crash costs the launcher's page process holding the game page: `vek` logs in through
# the benchmark's login page, the page process loads the game, and after a pause it gets SIGSEGV.
# Each run prints how long the process was held from the signal until it had ended (the dump is
# written meanwhile), the dump's size, when the summary was there, the page process's threads,
# and the idle memory of the crash helpers (one per launcher process) before the crash.
# Builds nothing: build vek, vek-crash-helper and publisher-sim first.
#
#   benchmarks/crash_dump_benchmark.sh [-n RUNS] [-b BUILD_DIR] [-x]
#
#   -x  without the crash helper: how long the same process takes to end by the signal alone
#
# Everything runs in a private network namespace and, without a display, on a private Xvfb server.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"
# shellcheck source=benchmarks/await-simulator.sh
source "$here/await-simulator.sh"
# shellcheck source=benchmarks/private-display.sh
source "$here/private-display.sh"

run_privately_on_display CRASH_DUMP_BENCHMARK_INSIDE "$0" "$@"

runs=5
build="$top/build"
with_helper=1
while getopts "n:b:x" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        b) build="$(cd "$OPTARG" && pwd)" ;;
        x) with_helper=0 ;;
        *) sed -n '2,14p' "$0" >&2; exit 2 ;;
    esac
done
for file in "$build/bin/vek" "$build/bin/vek-crash-helper" "$build/tools/bin/publisher-sim"; do
    [[ -e "$file" ]] || { echo "no $file: build it first" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/crash-dump-benchmark-XXXXXX")"
simulator_pid=""
vek_pid=""
cleanup() {
    for pid in "$vek_pid" "$simulator_pid"; do
        [[ -n "$pid" ]] && { kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; }
    done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/content"
cp -r "$top/tests/data/journey/." "$work/content/"
cp -r "$here/login_journey/client/." "$work/content/client/"
requests="$work/requests.jsonl"
touch "$requests"
"$build/tools/bin/publisher-sim" --content "$work/content" --log "$requests" >"$work/simulator.out" 2>&1 &
simulator_pid=$!
await_simulator "$work/simulator.out"

now_us() { echo $(($(date +%s%N) / 1000)); }
pss_kib() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Ended means gone or a zombie: the state is the field after the name in parentheses.
ended() {
    local stat
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 0
    stat="${stat##*) }"
    [[ "${stat:0:1}" == Z ]]
}

run() {
    local number=$1 home="$work/home-$1" folder="$work/vek-$1"
    mkdir -p "$home/run" "$folder"
    chmod 700 "$home/run"
    cp "$build/bin/vek" "$build/bin/libOstrel.so" "$folder/"
    if ((with_helper)); then
        cp "$build/bin/vek-crash-helper" "$folder/"
    fi
    printf '[Login]\r\nloginUrl=http://127.0.0.1:18401/login.htm\r\n' >"$folder/Oraven.ini"
    local seen
    seen=$(grep -c 'stage=game-load' "$requests" || true)
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home" \
        "$folder/vek" >"$work/vek-$number.log" 2>&1 &
    vek_pid=$!
    for _ in $(seq 600); do
        (($(grep -c 'stage=game-load' "$requests" || true) > seen)) && break
        sleep 0.1
    done
    sleep 2
    local page="" pid helpers=0 helper_pss=0 helper_rss=0
    for pid in $(pgrep -P "$vek_pid" -f '/newgm' || true); do page=$pid; done
    [[ -n "$page" ]] || { echo "run $number: no page process" >&2; cat "$work/vek-$number.log" >&2; exit 1; }
    for pid in $(pgrep -f "^$folder/vek-crash-helper" || true); do
        helpers=$((helpers + 1))
        helper_pss=$((helper_pss + $(pss_kib "$pid")))
        helper_rss=$((helper_rss + $(rss_kib "$pid")))
    done
    local threads
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$page/status")

    local start end
    start=$(now_us)
    kill -SEGV "$page"
    while ! ended "$page"; do :; done
    end=$(now_us)
    local held="held $(((end - start) / 1000)).$((((end - start) % 1000) / 100)) ms"
    if ((!with_helper)); then
        echo "run $number: page threads $threads, $held without a crash helper"
        finish "$folder"
        return
    fi
    local dumps="$home/Documents/Vantor/dump" summary_ms=""
    for _ in $(seq 300); do
        if compgen -G "$dumps/*.txt" >/dev/null && [[ -s "$(ls "$dumps"/*.txt)" ]]; then
            summary_ms=$((($(now_us) - start) / 1000))
            break
        fi
        sleep 0.01
    done
    local dump_kib
    dump_kib=$(($(stat -c %s "$dumps"/*.dmp) / 1024))
    echo "run $number: page threads $threads, $held, dump $dump_kib KiB, summary after ${summary_ms:-?} ms;" \
        "$helpers idle helpers, each $((helper_pss / helpers)) KiB PSS, $((helper_rss / helpers)) KiB RSS"
    finish "$folder"
}

finish() {
    kill "$vek_pid" 2>/dev/null && wait "$vek_pid" 2>/dev/null || true
    vek_pid=""
    pkill -f "^$1/" 2>/dev/null || true
    sleep 1
}

for ((i = 1; i <= runs; ++i)); do
    run "$i"
done
