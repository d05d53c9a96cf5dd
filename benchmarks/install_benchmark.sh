#!/usr/bin/env bash
# The updater's install (Install of updater_core) of a signed package that replaces all 2,000 files
# (100 MiB) of a program folder, against what a shell install with integrity checking does:
# `unzip -o -q PACKAGE -d FOLDER` and `md5sum -c` of the new files' digests. Each run works on a
# fresh copy of the old folder, with no dirty pages left from before; the two alternate, every
# result is checked against the new files, and the summary gives the medians.
# Builds nothing: build install_benchmark first.
#
#   benchmarks/install_benchmark.sh [-n RUNS] [-b BUILD_DIR] [-r] [-l]
#
#   -n  runs per program (5); one run of each comes first and is not counted, so that both find
#       their libraries and the package in the page cache
#   -b  build folder (build/ of this checkout)
#   -r  print every run's line as well
#   -l  a large package: 100,000 entries in the same 100 MiB, whose list names 2,000 of them,
#       against `unzip` of it into a fresh folder and `rm -rf` of that folder (target: at most
#       twice that)
#   -L  the same with every one of the 100,000 named and changed
#
# The work is not equal: Install also checks the package's signed manifest and SHA-256, hashes each
# installed file to find the changed ones, unpacks those into a temporary folder, stages each beside
# its target, writes its journal, syncs, and renames each into place. Its time is the player's wait:
# the old files' backups are removed after it, once the updater has started the new launcher, and
# that time is given apart. unzip's files are still in
# the page cache when it ends, so beside it the summary has the time of a `sync -f` after it. The
# folders are made below ${TMPDIR:-/tmp}: that file system is the one measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/.." && pwd)"

runs=5
build="$top/build"
raw=0
files=2000
listed=2000
large=0
while getopts "n:b:rlL" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        b) build="$(cd "$OPTARG" && pwd)" ;;
        r) raw=1 ;;
        l) files=100000; listed=2000; large=1 ;;
        L) files=100000; listed=100000; large=1 ;;
        *) sed -n '2,22p' "$0" >&2; exit 2 ;;
    esac
done

program="$build/benchmarks/install_benchmark"
if [[ ! -x "$program" ]]; then
    echo "no $program: build install_benchmark first" >&2
    exit 2
fi
for tool in unzip md5sum; do
    if ! command -v "$tool" >/dev/null; then
        echo "no $tool: scripts/deps.sh installs it" >&2
        exit 2
    fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/install-benchmark-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$program" --prepare "$work" "$files" "$listed" >/dev/null
# The shell install's digests: the new version's files of the program, named as below its folder.
(cd "$work/old" && find . -type f -print0 | sort -z | (cd "$work/new" && xargs -0 md5sum)) >"$work/new.md5"
folder="$work/program"
results="$work/results"

fresh() {
    rm -rf "$folder"
    cp -a "$work/old" "$folder"
    # Neither the copy nor the last run's files may be written back while the next run is timed.
    sync -f "$work"
}

run() {  # install or shell, counted (1) or not (0)
    local line started ended used synced
    fresh
    started=$EPOCHREALTIME
    # The last line of `times` in the subshell: its children's user and system time.
    if [[ "$1" == install ]]; then
        used="$({ "$program" "$folder" "$work/package.zip" "$work/public-key.hex" >"$work/run.out" \
            2>"$work/run.err" || true; times; } | tail -1)"
        ended=$EPOCHREALTIME
        synced=0
    elif [[ "$large" == 1 ]]; then
        used="$({ if unzip -o -q "$work/package-unix.zip" -d "$work/unzipped" && rm -rf "$work/unzipped"; then
            echo program=shell; fi >"$work/run.out" 2>"$work/run.err"; times; } | tail -1)"
        ended=$EPOCHREALTIME
        sync -f "$work"
        synced=$EPOCHREALTIME
    else
        used="$({ if unzip -o -q "$work/package-unix.zip" -d "$folder" &&
            (cd "$folder" && md5sum -c --quiet "$work/new.md5"); then echo program=shell; fi \
            >"$work/run.out" 2>"$work/run.err"; times; } | tail -1)"
        ended=$EPOCHREALTIME
        sync -f "$folder"
        synced=$EPOCHREALTIME
    fi
    # The shell's own figures; Install's come from the program, which times the call alone.
    line="$(cat "$work/run.out") $(awk -v a="$started" -v b="$ended" -v c="$synced" -v used="$used" \
        -v shell="$([[ "$1" == shell ]] && echo 1 || echo 0)" 'BEGIN {
        split(used, t, /[ms ]+/)
        user = t[1] * 60 + t[2]; kernel = t[3] * 60 + t[4]
        if (shell)
            printf "seconds=%.6f processor_seconds=%.3f user_seconds=%.3f system_seconds=%.3f ",
                   b - a, user + kernel, user, kernel
        if (shell) printf "sync_seconds=%.6f ", c - b
        printf "process_seconds=%.6f process_processor_seconds=%.3f", b - a, user + kernel
    }')"
    # The large shell run unpacks beside the folder and removes what it unpacked: nothing to check.
    if [[ "$line" != program=* ]] || { [[ "$1" == install || "$large" == 0 ]] &&
        ! (cd "$folder" && md5sum -c --quiet "$work/new.md5" >/dev/null 2>&1); }; then
        echo "a $1 run failed or did not leave the new files:" >&2
        cat "$work/run.err" >&2
        exit 1
    fi
    if [[ "$2" == 1 ]]; then
        echo "$line" >>"$results"
        if [[ "$raw" == 1 ]]; then
            echo "$line"
        fi
    fi
}

run shell 0
run install 0
# Alternating, so that a slow spell of the machine or the disk falls on both.
for ((i = 0; i < runs; ++i)); do
    run shell 1
    run install 1
done
rm -rf "$folder"

# shellcheck disable=SC2016  # the $ fields are awk's
awk -v runs="$runs" -v files="$files" -v listed="$listed" -v large="$large" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    -f "$here/run-fields.awk" -f <(printf '%s\n' '
{
    p = field("program")
    for (i = 1; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[1] ~ /seconds$/) list[p, kv[1]] = list[p, kv[1]] " " kv[2]
    }
}
function m(p, name) { return median(list[p, name]) }
END {
    printf "%d installs per program into a fresh copy of a package of %d files (100 MiB), %d of them named\n", runs, files, listed
    printf "by its list and changed; medians\n"
    if (large) printf "shell: unzip of the package into a fresh folder, then rm -rf of it\n"
    printf "%-9s %9s %9s %12s %8s %8s %11s\n", "", "seconds", "MiB/s", "processor s", "user s", "system s",
           "process s"
    for (k = 0; k < 2; ++k) {
        p = k ? "install" : "shell"
        printf "%-9s %9.3f %9.1f %12.3f %8.3f %8.3f %11.3f\n", p, m(p, "seconds"), 100 / m(p, "seconds"),
               m(p, "processor_seconds"), m(p, "user_seconds"), m(p, "system_seconds"), m(p, "process_seconds")
    }
    ratio = m("install", "seconds") / m("shell", "seconds")
    target = large ? 2.0 : 1.0
    printf "install/shell time: %.2f (target <= %.1f: %s); processor time %.2f\n", ratio, target,
           ratio <= target ? "met" : "NOT met", m("install", "processor_seconds") / m("shell", "processor_seconds")
    printf "shell then sync -f: %.3f s (the sync %.3f s); install/that: %.2f\n",
           m("shell", "seconds") + m("shell", "sync_seconds"), m("shell", "sync_seconds"),
           m("install", "seconds") / (m("shell", "seconds") + m("shell", "sync_seconds"))
    printf "install phases: verify %.3f, unpack %.3f, stage %.3f, commit %.3f s; afterwards: leftovers %.3f s\n",
           m("install", "verify_seconds"), m("install", "unpack_seconds"), m("install", "stage_seconds"),
           m("install", "commit_seconds"), m("install", "leftovers_seconds")
    printf "  (the manifest, SHA-256 and MD5 of the installed files; the changed files into the\n"
    printf "  temporary folder; the journal and staging beside each target; one sync, the renames, a\n"
    printf "  sync per folder and the end of the journal; the install folder with the backups of the\n"
    printf "  old files, which the updater removes once the new launcher is started, off the wait)\n"
    printf "install with its leftovers removed / shell: %.2f\n",
           (m("install", "seconds") + m("install", "leftovers_seconds")) / m("shell", "seconds")
    printf "seconds: the Install call, or unzip and md5sum as started from the shell; process s: the\n"
    printf "  whole program, start-up included; processor: user and system time of the call (install)\n"
    printf "  or of the whole processes (shell)\n"
    printf "load average at the end: %s\n", load
}') "$results"
