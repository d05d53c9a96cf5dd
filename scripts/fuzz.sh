#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan into a folder of their own and
# runs each on its committed corpus and dictionary, one after the other, printing per target the
# executions, the time, executions per second and what was found.
#   scripts/fuzz.sh [-r RUNS | -t SECONDS] [-b BUILD_DIR] [-j JOBS] [TARGET...]
# Default: 60 seconds each, build-fuzz/, every target. New inputs go to BUILD_DIR/corpus/<target>,
# findings to BUILD_DIR/findings/<target>/, the committed corpus is only read.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
limit=(-max_total_time=60)
jobs=$(nproc)
while getopts "r:t:b:j:" option; do
    case $option in
        r) limit=(-runs="$OPTARG") ;;
        t) limit=(-max_total_time="$OPTARG") ;;
        b) build=$(realpath -m "$OPTARG") ;;
        j) jobs=$OPTARG ;;
        *) sed -n '5p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
"$top/scripts/deps.sh"

# The libraries the harnesses link carry the sanitizers and libFuzzer's coverage too; only the
# harness programs get libFuzzer's main. Every sanitizer report ends the run as a crash does.
# The same tree builds the logic libraries' unit tests for scripts/sanitizers.sh.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DVEK_FUZZ=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=($(cd "$top/fuzz/corpus" && ls))
fi
# Shorter allocation stacks and a smaller quarantine make the file and socket targets about 40 %
# faster; a finding replayed by hand (the harness with the file as its argument) gets the full
# stacks. The harnesses' scratch files go to memory when there is a tmpfs for them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:malloc_context_size=2:quarantine_size_mb=16
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS=print_stacktrace=1
failed=0
summary=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/findings/$target.log"
    mkdir -p "$corpus" "$findings"
    # Only what this run finds counts: earlier runs' findings stay for reading.
    stamp=$(mktemp)
    dictionary=()
    [ -f "$top/fuzz/dict/$target.dict" ] && dictionary=(-dict="$top/fuzz/dict/$target.dict")
    options=()
    [ -f "$top/fuzz/options/$target" ] && mapfile -t options <"$top/fuzz/options/$target"
    start=$(date +%s.%N)
    status=0
    "$build/fuzz/fuzz_$target" "${limit[@]}" "${dictionary[@]}" "${options[@]}" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$top/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    seconds=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }')
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=${runs:-0}
    found=$(find "$findings" -type f -newer "$stamp" -printf '%f\n' | sed 's/-.*//' | sort | uniq -c |
        awk '{printf "%s%s %s", sep, $1, $2; sep=", "}')
    rm -f "$stamp"
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        failed=1
        found="${found:-exit $status} (see $log)"
    fi
    rate=$(awk -v runs="$runs" -v seconds="$seconds" 'BEGIN { printf "%.0f", (seconds > 0 ? runs / seconds : 0) }')
    summary+=("$(printf '%-14s %12s runs %8s s %8s exec/s  %s' "$target" "$runs" "$seconds" "$rate" "${found:-none}")")
    echo "${summary[-1]}"
done
echo "---"
printf '%s\n' "${summary[@]}"
exit $failed
