#!/usr/bin/env bash
# Runs the engine benchmarks and prints, for each block size, the engine's throughput, the
# floor's (its noise draws and transforms alone) and the ratio of their times.
#
#   bench/engine_overhead.sh [benchmark binary] [extra benchmark options...]
#
# The binary defaults to build-bench/bench/PerturbationEngineBenchmark. Engine and floor runs
# are interleaved and repeated so that load from other processes falls on both alike; the
# ratio is given for the medians and for the fastest repetitions, which such load disturbs least.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$root/build-bench/bench/PerturbationEngineBenchmark"

if [[ $# -gt 0 && "$1" != --* ]]; then
    binary="$1"
    shift
fi

results="$(mktemp)"
log="$(mktemp)"
trap 'rm -f "$results" "$log"' EXIT

"$binary" --benchmark_repetitions=25 \
          --benchmark_min_time=0.1 \
          --benchmark_enable_random_interleaving=true \
          --benchmark_out_format=json \
          --benchmark_out="$results" \
          "$@" > /dev/null 2> "$log" || { cat "$log" >&2; exit 1; }

python3 - "$results" <<'PYTHON'
import collections
import json
import statistics
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)

scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
seconds = collections.defaultdict(list)
samples_per_block = {}

for run in report["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    name = run["run_name"]
    seconds[name].append(run["cpu_time"] * scale[run["time_unit"]])
    samples_per_block[name] = run["items_per_second"] * run["cpu_time"] * scale[run["time_unit"]]

context = report["context"]
print(f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, load average "
      + ", ".join(f"{x:.2f}" for x in context.get("load_avg", [])))
print("samples/s counts the samples of both channels, from the median CPU time per block\n")
print(f"{'block':>6} {'engine samples/s':>17} {'floor samples/s':>16} {'engine us':>10} "
      f"{'floor us':>9} {'ratio (median)':>15} {'ratio (fastest)':>16}")

blocks = sorted({int(name.split("/")[1]) for name in seconds})

for block in blocks:
    engine = f"engineProcess/{block}"
    floor = f"algorithmFloor/{block}"
    if engine not in seconds or floor not in seconds:
        continue
    engine_median = statistics.median(seconds[engine])
    floor_median = statistics.median(seconds[floor])
    print(f"{block:>6} {samples_per_block[engine] / engine_median:>17.4g} "
          f"{samples_per_block[floor] / floor_median:>16.4g} "
          f"{engine_median * 1e6:>10.2f} {floor_median * 1e6:>9.2f} "
          f"{engine_median / floor_median:>15.3f} "
          f"{min(seconds[engine]) / min(seconds[floor]):>16.3f}")

print("\nratio = engine time / floor time; at most 1.05 is the goal")
PYTHON
