#!/usr/bin/env bash
# Renders a 60 s stereo 48 kHz file offline through the built plug-in with the host program,
# marked and bypassed, in the same run, and prints each render's time, its real-time factor
# (seconds of audio per second of rendering) and the cost of marking against bypass.
#
#   bench/render_benchmark.sh [build folder] [repetitions]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
repetitions="${2:-5}"
vsthost="$build/tools/host/vsthost_artefacts/Release/vsthost"
bundle="$build/VentrelMavel_artefacts/Release/VST3/Ventrel Mavel.vst3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$vsthost" generate "$work/input.wav" --seconds 60 --rate 48000 --channels 2

# The fastest of the repetitions, in seconds: the one least disturbed by other load.
fastest_render() {
    local best=""
    for _ in $(seq "$repetitions"); do
        local start end elapsed
        start=$(date +%s.%N)
        "$vsthost" render "$bundle" "$work/input.wav" "$work/output.wav" --mode offline "$@"
        end=$(date +%s.%N)
        elapsed=$(python3 -c "print($end - $start)")
        best=$(python3 -c "print(min(float('$elapsed'), float('${best:-inf}')))")
    done
    echo "$best"
}

marked=$(fastest_render)
bypassed=$(fastest_render --bypass)

python3 - "$marked" "$bypassed" <<'PY'
import sys
marked, bypassed = map(float, sys.argv[1:])
print(f"offline render of 60 s stereo 48 kHz, blocks of 512, fastest of the repetitions")
print(f"  marked:   {marked:7.3f} s   real-time factor {60 / marked:7.1f}x")
print(f"  bypassed: {bypassed:7.3f} s   real-time factor {60 / bypassed:7.1f}x")
print(f"  cost of marking: {marked / bypassed:.2f}x the bypassed render")
PY
