#!/usr/bin/env bash
# The logic libraries under ASan and UBSan, as CI runs them: builds the fuzz tree (clang,
# scripts/fuzz.sh), runs every fuzz target briefly on its corpus, then the unit tests of the
# platform, launcher and updater libraries built there. Any sanitizer report fails.
#   scripts/sanitizers.sh [-t SECONDS_PER_TARGET] [-b BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=3
while getopts "t:b:" option; do
    case $option in
        t) seconds=$OPTARG ;;
        b) build=$(realpath -m "$OPTARG") ;;
        *) sed -n '5p' "$0" >&2; exit 2 ;;
    esac
done

# Both halves run whatever the other found; either failing fails the script.
status=0
"$top/scripts/fuzz.sh" -t "$seconds" -b "$build" || status=1

unit_tests=(platform_unit_tests app_unit_tests updater_unit_tests)
cmake --build "$build" -j"$(nproc)" --target "${unit_tests[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
cd "$build"
# Only the binaries built here: the other unit tests' entries say they were not built.
ctest -L unit -E '_NOT_BUILT$' --output-on-failure -j"$(nproc)" || status=1
exit $status
