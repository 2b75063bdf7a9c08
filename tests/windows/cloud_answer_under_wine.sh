#!/usr/bin/env bash
# A job through the Windows build under Wine whose poll answer nests arrays 60000 deep: the
# Windows test program drives the plug-in's window against the Linux stand-in service and
# expects the job to end on its failure line, with the host alive.
#
# usage: cloud_answer_under_wine.sh <ventrel-standin> <VentrelWineTests.exe>
set -euo pipefail

standin=$1 windows_tests=$2

source "$(dirname "$0")/standin_for_wine.sh" "$standin"

{ printf '{"status": '; head -c 60000 /dev/zero | tr '\0' '['; } >"$work/poll-answer.json"
start_standin --poll-answer "$work/poll-answer.json"

VENTREL_STANDIN_URL=$url wine "$windows_tests" --gtest_filter='CloudAnswer.*' || fail "the job through the window failed"

count=$(grep -c -E '  GET /jobs/[^/ ]+  -> 200$' "$work/requests.log" || true)
[ "$count" -eq 1 ] || fail "one poll expected, $count received"
cat "$work/requests.log"
