#!/usr/bin/env bash
# A job through the Windows build under Wine whose poll answer nests arrays 60000 deep: the
# Windows test program drives the plug-in's window against the Linux stand-in service and
# expects the job to end on its failure line, with the host alive.
#
# usage: cloud_answer_under_wine.sh <ventrel-standin> <VentrelWineTests.exe>
set -euo pipefail

standin=$1 windows_tests=$2

work=$(mktemp -d)
standin_pid=
finish() {
    if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

fail() { echo "FAILED: $*"; echo "requests received:"; cat "$work/requests.log"; exit 1; }

{ printf '{"status": '; head -c 60000 /dev/zero | tr '\0' '['; } >"$work/poll-answer.json"
"$standin" --port 0 --poll-answer "$work/poll-answer.json" >"$work/requests.log" 2>&1 &
standin_pid=$!

for _ in $(seq 1 50); do
    grep -q '^Stand-in service at ' "$work/requests.log" && break
    sleep 0.1
done
url=$(sed -n 's/^Stand-in service at \(http:[^ ]*\).*/\1/p' "$work/requests.log")
[ -n "$url" ] || fail "the stand-in service did not start"

VENTREL_STANDIN_URL=$url wine "$windows_tests" --gtest_filter='CloudAnswer.*' || fail "the job through the window failed"

count=$(grep -c -E '  GET /jobs/[^/ ]+  -> 200$' "$work/requests.log" || true)
[ "$count" -eq 1 ] || fail "one poll expected, $count received"
cat "$work/requests.log"
