#!/usr/bin/env bash
# One whole cloud job through the Windows build under Wine, against the Linux stand-in service
# on 127.0.0.1: the Windows test program drives the plug-in's window (drop, "Process & save...",
# save dialog) and compares the saved file with the served one; this script then checks the
# requests that reached the service: the upload, the job, its polls and the ranged download.
#
# usage: cloud_job_under_wine.sh <ventrel-standin> <VentrelWineTests.exe> [<cut>]
#
# With <cut>, the service answers the first download with the whole result (200) but closes the
# connection after <cut> bytes of it: the window must not save that part, and fetches the file
# again from byte 0, range by range.
set -euo pipefail

standin=$1 windows_tests=$2 first_download_cut=${3:-}

source "$(dirname "$0")/standin_for_wine.sh" "$standin"

# The job's result: 150000 bytes, so three ranges of 64 KiB. Two polls: RUNNING, then SUCCEEDED.
head -c 150000 /dev/urandom >"$work/result.bin"
start_standin --result "$work/result.bin" --statuses RUNNING,SUCCEEDED \
    ${first_download_cut:+--cut-first-download "$first_download_cut"}

VENTREL_STANDIN_URL=$url VENTREL_STANDIN_RESULT=$(winepath -w "$work/result.bin") \
    wine "$windows_tests" --gtest_filter='CloudJob.*' || fail "the job through the window failed"

expect_requests() {
    local pattern=$1 expected=$2 count
    count=$(grep -c -E "$pattern" "$work/requests.log" || true)
    [ "$count" -eq "$expected" ] || fail "$expected request(s) like '$pattern' expected, $count received"
}

cut_answers=0
[ -z "$first_download_cut" ] || cut_answers=1

expect_requests '  (POST|GET|PUT|DELETE|HEAD) ' $((7 + cut_answers))
expect_requests '  POST /upload  X-Filename: take\.wav  \(19 bytes\)  -> 200$' 1
expect_requests '  POST /jobs  \([0-9]+ bytes\)  -> 200$' 1
expect_requests '  GET /jobs/[^/ ]+  -> 200$' 2
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=0-65535  -> 206$' 1
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=65536-131071  -> 206$' 1
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=131072-196607  -> 206$' 1
expect_requests '  GET /jobs/[^/ ]+/download  Range: bytes=0-65535  -> 200$' $cut_answers
if [ -n "$first_download_cut" ]; then
    grep -m 1 ' GET /jobs/[^/ ]*/download ' "$work/requests.log" | grep -q -E ' -> 200$' \
        || fail "the cut answer was not the first download"
fi
cat "$work/requests.log"
