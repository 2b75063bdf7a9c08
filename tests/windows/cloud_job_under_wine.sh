#!/usr/bin/env bash
# One whole cloud job through the Windows build under Wine, against the Linux stand-in service
# on 127.0.0.1: the Windows test program drives the plug-in's window (drop, "Process & save...",
# save dialog) and compares the saved file with the served one; this script then checks the
# requests that reached the service: the upload, the job, its polls and the ranged download.
#
# usage: cloud_job_under_wine.sh <ventrel-standin> <VentrelWineTests.exe>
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

# The job's result: 150000 bytes, so three ranges of 64 KiB. Two polls: RUNNING, then SUCCEEDED.
head -c 150000 /dev/urandom >"$work/result.bin"
"$standin" --port 0 --result "$work/result.bin" --statuses RUNNING,SUCCEEDED >"$work/requests.log" 2>&1 &
standin_pid=$!

for _ in $(seq 1 50); do
    grep -q '^Stand-in service at ' "$work/requests.log" && break
    sleep 0.1
done
url=$(sed -n 's/^Stand-in service at \(http:[^ ]*\).*/\1/p' "$work/requests.log")
[ -n "$url" ] || fail "the stand-in service did not start"

VENTREL_STANDIN_URL=$url VENTREL_STANDIN_RESULT=$(winepath -w "$work/result.bin") \
    wine "$windows_tests" --gtest_filter='CloudJob.*' || fail "the job through the window failed"

expect_requests() {
    local pattern=$1 expected=$2 count
    count=$(grep -c -E "$pattern" "$work/requests.log" || true)
    [ "$count" -eq "$expected" ] || fail "$expected request(s) like '$pattern' expected, $count received"
}

expect_requests '  (POST|GET|PUT|DELETE|HEAD) ' 7
expect_requests '  POST /upload  X-Filename: take\.wav  \(19 bytes\)  -> 200$' 1
expect_requests '  POST /jobs  \([0-9]+ bytes\)  -> 200$' 1
expect_requests '  GET /jobs/[^/ ]+  -> 200$' 2
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=0-65535  -> 206$' 1
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=65536-131071  -> 206$' 1
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=131072-196607  -> 206$' 1
cat "$work/requests.log"
