# Sourced by the benchmark scripts. await_simulator FILE: waits up to 10 s for the publisher
# simulator's "ready" line in its output FILE; prints that output and fails when none comes.
await_simulator() {
    for _ in $(seq 100); do
        grep -q '^ready$' "$1" && return 0
        sleep 0.1
    done
    echo "the publisher simulator did not start:" >&2
    cat "$1" >&2
    return 1
}
