#!/usr/bin/env bash
# Runs the engine benchmarks and prints, for each block size, the engine's throughput, the
# floor's (its noise draws and transforms alone) and the ratio of their times.
#
#   bench/engine_overhead.sh [benchmark binary] [extra benchmark options...]
#
# The binary defaults to build-bench/bench/PerturbationEngineBenchmark. Engine and floor runs
# are interleaved and repeated, and the medians are compared, so that load from other processes
# falls on both alike.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build-bench/bench/PerturbationEngineBenchmark}"
shift $(( $# > 0 ? 1 : 0 ))

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

"$binary" --benchmark_format=json \
          --benchmark_repetitions=9 \
          --benchmark_enable_random_interleaving=true \
          --benchmark_report_aggregates_only=true \
          "$@" > "$results"

python3 - "$results" <<'PYTHON'
import json
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)

def microseconds(run):
    return run["cpu_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]

medians = {}
for run in report["benchmarks"]:
    if run.get("aggregate_name") == "median":
        name, block = run["run_name"].split("/")
        medians[(name, int(block))] = run

cpu = report["context"]
print(f"{cpu.get('num_cpus')} CPUs at {cpu.get('mhz_per_cpu')} MHz, "
      f"load average {', '.join(f'{x:.2f}' for x in cpu.get('load_avg', []))}")
print("samples/s counts the samples of both channels; times are medians of CPU time\n")
print(f"{'block':>6} {'engine samples/s':>17} {'floor samples/s':>16} "
      f"{'engine us':>10} {'floor us':>9} {'ratio':>7} {'overhead':>9}")

for block in sorted({b for (_, b) in medians}):
    engine = medians.get(("engineProcess", block))
    floor = medians.get(("algorithmFloor", block))
    if engine is None or floor is None:
        continue
    ratio = engine["cpu_time"] / floor["cpu_time"]
    print(f"{block:>6} {engine['items_per_second']:>17.4g} {floor['items_per_second']:>16.4g} "
          f"{microseconds(engine):>10.2f} {microseconds(floor):>9.2f} "
          f"{ratio:>7.3f} {100 * (ratio - 1):>8.1f}%")
PYTHON
