#!/usr/bin/env bash
# What the browser layer costs on a first page, against a minimal Qt WebEngine program: runs
# browser_layer_benchmark in both modes, each run a fresh process, and prints the medians.
# Builds nothing; build the target first.
#
#   benchmarks/browser_layer_benchmark.sh [-n RUNS] [-b BUILD_DIR] [-l LAYER_FLAGS]
#                                         [-a LAYER_ARGUMENT]... [-p PLAIN_FLAGS] [-r]
#
#   -n  runs per mode (5); one more run of each mode comes first and is not counted, so that
#       both modes find the engine's files in the page cache
#   -b  build folder (build/ of this checkout)
#   -l  engine switches to try on the layer (they join the launcher's own)
#   -a  an argument for the layer's runs, e.g. -a --scene-graph=software (see the program's source)
#   -p  engine switches for the plain program
#   -r  print every run's line as well
#
# Both modes run without the engine's sandbox, as the launcher always does, so the comparison
# is of the layer's settings only. Without a display the runs share one private Xvfb server.
# PSS drops while another program maps the same engine libraries (a test run elsewhere on the
# machine); the unique column does not, so compare that one on a busy machine.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runs=5
build="$here/../build"
layer_flags=""
plain_flags=""
layer_args=()
raw=0
while getopts "n:b:l:a:p:r" option; do
    case "$option" in
        n) runs="$OPTARG" ;;
        b) build="$OPTARG" ;;
        l) layer_flags="$OPTARG" ;;
        a) layer_args+=("$OPTARG") ;;
        p) plain_flags="$OPTARG" ;;
        r) raw=1 ;;
        *) sed -n '2,20p' "$0" >&2; exit 2 ;;
    esac
done

program="$build/benchmarks/browser_layer_benchmark"
if [[ ! -x "$program" ]]; then
    echo "no $program: build the browser_layer_benchmark target first" >&2
    exit 2
fi

if [[ -z "${DISPLAY:-}" && -z "${BROWSER_LAYER_BENCHMARK_XVFB:-}" ]]; then
    export BROWSER_LAYER_BENCHMARK_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

export QTWEBENGINE_DISABLE_SANDBOX=1
unset QTWEBENGINE_CHROMIUM_FLAGS

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

run() {  # mode, counted (1) or not (0)
    local line
    if [[ "$1" == layer ]]; then
        line="$(QTWEBENGINE_CHROMIUM_FLAGS="$layer_flags" "$program" --mode=layer ${layer_args[@]+"${layer_args[@]}"} 2>/dev/null)"
    else
        line="$(QTWEBENGINE_CHROMIUM_FLAGS="$plain_flags" "$program" --mode=plain 2>/dev/null)"
    fi
    if [[ -z "$line" ]]; then
        echo "a $1 run failed" >&2
        exit 1
    fi
    if [[ "$2" == 1 ]]; then
        echo "$line" >>"$results"
        if [[ "$raw" == 1 ]]; then
            echo "$line"
        fi
    fi
}

run plain 0
run layer 0
# Alternating, so that a slow spell of the machine falls on both modes.
for ((i = 0; i < runs; ++i)); do
    run plain 1
    run layer 1
done

awk -v runs="$runs" -v layer_flags="$layer_flags" -v layer_args="${layer_args[*]+${layer_args[*]}}" \
    -v plain_flags="$plain_flags" -f "$here/run-fields.awk" -f <(printf '%s\n' '
{
    mode = field("mode")
    create[mode] = create[mode] " " field("create_ms")
    engine[mode] = engine[mode] " " field("engine_ms")
    pss[mode] = pss[mode] " " field("pss_kib") / 1024
    unique[mode] = unique[mode] " " field("unique_kib") / 1024
    processes[mode] = field("processes")
    if (field("foreign_engines") + 0 > 0) ++crowded
}
END {
    printf "%d fresh runs per mode, medians\n", runs
    if (layer_flags != "") printf "layer switches tried: %s\n", layer_flags
    if (layer_args != "") printf "layer arguments tried: %s\n", layer_args
    if (plain_flags != "") printf "plain switches: %s\n", plain_flags
    printf "%-12s %10s %10s %10s %11s %10s\n", "", "create ms", "engine ms", "PSS MiB", "unique MiB", "processes"
    for (m = 0; m < 2; ++m) {
        mode = m ? "layer" : "plain"
        c[mode] = median(create[mode]); e[mode] = median(engine[mode])
        p[mode] = median(pss[mode]); u[mode] = median(unique[mode])
        printf "%-12s %10.0f %10.0f %10.1f %11.1f %10d\n", mode, c[mode], e[mode], p[mode], u[mode], processes[mode]
    }
    printf "%-12s %10.2f %10.2f %10.2f %11.2f\n", "layer/plain", c["layer"] / c["plain"], e["layer"] / e["plain"],
           p["layer"] / p["plain"], (u["layer"] > 0 && u["plain"] > 0) ? u["layer"] / u["plain"] : 0
    print "create ms: the browser is created -> its page has loaded (the layer'"'"'s engine is started before, by"
    print "  asking for its profile; the plain program'"'"'s with its view, so only engine ms compares the two)"
    print "engine ms: the first engine object -> the page has loaded"
    print "PSS: summed over the program and its engine helpers, 2 s after the load"
    print "unique: the same processes, each physical page counted once (root only; 0 otherwise)"
    if (crowded) printf "note: in %d runs other programs had the engine loaded, which lowers PSS; trust unique\n", crowded
}') "$results"
