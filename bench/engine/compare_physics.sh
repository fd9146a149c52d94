#!/usr/bin/env bash
# The trigger physics step (1,000 moving trigger spheres, 100 static boxes) against a flat-array
# loop with the same broad phase, filters and exact tests, in one benchmark run. Prints the medians
# and the ratio (engine / baseline); exits 1 when the ratio is above its limit of 2.
#
#   bench/engine/compare_physics.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/engine/engine_physics_bench" --benchmark_repetitions=5 \
    --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
us = medians.times(sys.stdin)
o, b = us("BM_PhysicsStepEngine"), us("BM_PhysicsStepBaseline")
ratio = o / b
verdict = "ok" if ratio <= 2.0 else "OVER LIMIT"
print(f"physics step, 1,000 moving trigger spheres + 100 boxes: engine {o:8.1f} us   baseline {b:8.1f} us   "
      f"ratio {ratio:4.2f} (limit 2.00) {verdict}")
sys.exit(1 if ratio > 2.0 else 0)
' <<< "$report"
