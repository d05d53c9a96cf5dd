#!/usr/bin/env bash
# The launcher's download (HttpDownloadFile's writer) of a 100 MiB body on loopback, against
# `curl -s -o FILE` of the same address from the same publisher simulator. Each run is a fresh
# process writing a fresh file, checked byte for byte against the served one; the two programs
# alternate, and the summary gives the medians and the launcher's speed as a share of curl's.
# Builds nothing: build http_download_benchmark and publisher-sim first.
#
#   benchmarks/http_download_benchmark.sh [-n RUNS] [-b BUILD_DIR] [-r]
#
#   -n  runs per program (7); one run of each comes first and is not counted, so that both find
#       their libraries and the body in the page cache
#   -b  build folder (build/ of this checkout)
#   -r  print every run's line as well
#   -u  the updater's package download (its signed manifest first, then the body in 1024-byte
#       reads with progress) instead of HttpDownloadFile
#
# The simulator reads and copies a body before its first byte, which on a busy machine takes
# longer than the transfer itself; so beside the whole download the summary has the transfer
# from the first byte on. As root everything runs in a private network namespace, so the
# simulator's fixed loopback ports stay free for whatever else runs on the machine; otherwise
# those ports must be free.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"
# shellcheck source=benchmarks/await-simulator.sh
source "$here/await-simulator.sh"

if [[ -z "${HTTP_DOWNLOAD_BENCHMARK_INSIDE:-}" ]]; then
    export HTTP_DOWNLOAD_BENCHMARK_INSIDE=1
    if [[ "$(id -u)" == 0 ]]; then
        exec unshare -n bash -c 'ip link set lo up && exec "$@"' bash "$0" "$@"
    fi
fi

runs=7
build="$top/build"
raw=0
ours=launcher
ours_flag=()
ours_tail=()
while getopts "n:b:ru" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        b) build="$(cd "$OPTARG" && pwd)" ;;
        r) raw=1 ;;
        u) ours=updater ;;
        *) sed -n '2,20p' "$0" >&2; exit 2 ;;
    esac
done

program="$build/benchmarks/http_download_benchmark"
simulator="$build/tools/bin/publisher-sim"
for file in "$program" "$simulator"; do
    if [[ ! -x "$file" ]]; then
        echo "no $file: build http_download_benchmark and publisher-sim first" >&2
        exit 2
    fi
done
if ! command -v curl >/dev/null; then
    echo "no curl: scripts/deps.sh installs it" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/http-download-benchmark-XXXXXX")"
simulator_pid=""
cleanup() {
    if [[ -n "$simulator_pid" ]]; then
        kill "$simulator_pid" 2>/dev/null && wait "$simulator_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Both programs would otherwise go through whatever proxy the environment names.
unset http_proxy HTTP_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

bytes=$((100 * 1024 * 1024))
mkdir "$work/content"
cp -r "$top/tools/publisher-sim/content/." "$work/content/"
mkdir -p "$work/content/client/bench"
body="$work/content/client/bench/body.bin"
head -c "$bytes" /dev/urandom >"$body"
# On the client host, one of the launcher's allowed domains.
address="http://127.0.0.1:18401/bench/body.bin"
if [[ "$ours" == updater ]]; then
    # The updater takes only a body its manifest describes: signed here with a key of the run's.
    ours_flag=(--updater)
    ours_tail=("$("$program" --sign "$body" 1)" 1)
fi

"$simulator" --content "$work/content" >"$work/simulator.out" 2>&1 &
simulator_pid=$!
await_simulator "$work/simulator.out"

results="$work/results"
run_number=0

run() {  # ours (launcher or updater) or curl, counted (1) or not (0)
    local line started used out
    run_number=$((run_number + 1))
    out="$work/download-$run_number.bin"
    started=$EPOCHREALTIME
    # The last line of `times` in the subshell: its children's user and system time.
    if [[ "$1" == ours ]]; then
        used="$({ "$program" "${ours_flag[@]}" "$address" "$out" "${ours_tail[@]}" >"$work/run.out" \
            2>"$work/run.err" || true; times; } | tail -1)"
    else
        used="$({ curl -s -o "$out" -w 'program=curl seconds=%{time_total} bytes=%{size_download} first_byte_seconds=%{time_starttransfer}' \
            "$address" >"$work/run.out" 2>"$work/run.err" || true; times; } | tail -1)"
    fi
    line="$(cat "$work/run.out") $(awk -v a="$started" -v b="$EPOCHREALTIME" -v used="$used" 'BEGIN {
        split(used, t, /[ms ]+/)
        printf "process_seconds=%.6f processor_seconds=%.3f", b - a, t[1] * 60 + t[2] + t[3] * 60 + t[4]
    }')"
    if [[ "$line" != program=* ]] || ! cmp -s "$out" "$body"; then
        echo "a $1 run failed or downloaded other bytes:" >&2
        cat "$work/run.err" >&2
        exit 1
    fi
    rm -f "$out"
    if [[ "$2" == 1 ]]; then
        echo "$line" >>"$results"
        if [[ "$raw" == 1 ]]; then
            echo "$line"
        fi
    fi
}

run curl 0
run ours 0
# Alternating, so that a slow spell of the machine falls on both programs.
for ((i = 0; i < runs; ++i)); do
    run curl 1
    run ours 1
done

awk -v ours="$ours" -v runs="$runs" -v mib="$((bytes / 1024 / 1024))" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    -f "$here/run-fields.awk" -f <(printf '%s\n' '
function verdict(ratio) { return ratio >= 0.95 ? "met" : "NOT met" }
{
    p = field("program")
    first = p == "curl" ? field("first_byte_seconds") : field("first_write_seconds")
    whole[p] = whole[p] " " field("seconds")
    transfer[p] = transfer[p] " " (field("seconds") - first)
    wait[p] = wait[p] " " first
    process[p] = process[p] " " field("process_seconds")
    processor[p] = processor[p] " " field("processor_seconds")
}
END {
    printf "%d fresh downloads of %d MiB per program on loopback, medians\n", runs, mib
    printf "%-10s %9s %9s %11s %9s %11s %13s\n", "", "whole s", "MiB/s", "transfer s", "MiB/s", "process s",
           "processor s"
    for (m = 0; m < 2; ++m) {
        p = m ? ours : "curl"
        w[p] = median(whole[p]); t[p] = median(transfer[p]); c[p] = median(processor[p])
        printf "%-10s %9.3f %9.1f %11.3f %9.1f %11.3f %13.3f\n", p, w[p], mib / w[p], t[p], mib / t[p],
               median(process[p]), c[p]
    }
    printf "%s/curl speed: whole %.3f, transfer %.3f; processor time %.2f\n", ours, w["curl"] / w[ours],
           t["curl"] / t[ours], c[ours] / c["curl"]
    printf "target >= 0.95: whole %s, transfer %s\n", verdict(w["curl"] / w[ours]),
           verdict(t["curl"] / t[ours])
    printf "whole: the call (launcher or updater) or curl'"'"'s total time, without process start-up (process s has it)\n"
    printf "transfer: from the first byte (curl) or the first write to the file (launcher or updater) to the end;\n"
    printf "  before that the simulator reads and copies the body: a median %.3f s (curl), %.3f s (launcher or updater)\n",
           median(wait["curl"]), median(wait[ours])
    printf "processor: user and system time of the whole process, start-up included; steadier than the\n"
    printf "  times above on a busy machine\n"
    printf "load average at the end: %s\n", load
}') "$results"
