# Sourced by the scripts that run a cloud job through the Windows build under Wine: a work
# folder removed on exit, `fail`, which prints the requests the service received, and
# `start_standin`, which starts the Linux stand-in service on a free port of 127.0.0.1 with the
# given options and sets `url` to its address. The service stops when the script exits.
#
# usage: source standin_for_wine.sh <ventrel-standin>

standin_program=$1

work=$(mktemp -d)
standin_pid=
finish() {
    if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

fail() { echo "FAILED: $*"; echo "requests received:"; cat "$work/requests.log"; exit 1; }

start_standin() {
    "$standin_program" --port 0 "$@" >"$work/requests.log" 2>&1 &
    standin_pid=$!

    for _ in $(seq 1 50); do
        grep -q '^Stand-in service at ' "$work/requests.log" && break
        sleep 0.1
    done
    url=$(sed -n 's/^Stand-in service at \(http:[^ ]*\).*/\1/p' "$work/requests.log")
    [ -n "$url" ] || fail "the stand-in service did not start"
}
