# Sourced by the benchmark scripts that drive the launcher's windows.
# run_privately_on_display GUARD SCRIPT [ARGUMENT...]: unless the variable GUARD is set, runs SCRIPT
# again with GUARD set, in a private network namespace (so the simulator's fixed loopback ports
# stay free for whatever else runs on the machine) and on a display (a private Xvfb server when
# there is none); it then does not return. Without root, a user namespace of its own grants the
# network namespace.
run_privately_on_display() {
    local guard=$1
    shift
    [[ -n "${!guard:-}" ]] && return 0
    export "$guard=1"
    local private=(-n)
    if [[ "$(id -u)" != 0 ]]; then
        private=(-r -n)
    fi
    exec unshare "${private[@]}" bash -c 'ip link set lo up && exec "$@"' bash \
        "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/on-display.sh" "$@"
}
