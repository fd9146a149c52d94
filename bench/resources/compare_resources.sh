#!/usr/bin/env bash
# The asset bundle manager's two scale targets, in one benchmark run:
#   - time per bundle loading and releasing 1,000 / 3,000 / 10,000 bundles over time per bundle at
#     100 (target <= 1.3 at 10,000)
#   - one per-frame walk of 1,000 pending operations over a loop of 1,000 virtual calls (target < 2)
#
#   bench/resources/compare_resources.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BENCH=$BUILD/bench/resources/resources_bench
[[ -x $BENCH ]] || { echo "missing $BENCH: build resources_bench first" >&2; exit 2; }
"$BENCH" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2 2>/dev/null | python3 -c '
import json, sys
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
per_small = runs["BM_LoadAndRelease/100/real_time"]["us_per_bundle"]
for count in (1000, 3000, 10000):
    large = runs[f"BM_LoadAndRelease/{count}/real_time"]
    per_large = large["us_per_bundle"]
    deps = large["avg_dependencies"]
    print(f"load+release per bundle: 100 bundles {per_small:7.2f} us   {count:5} bundles {per_large:7.2f} us   "
          f"ratio {per_large / per_small:5.2f} (target <= 1.3; average dependencies {deps:.2f})")
walk = runs["BM_WalkPendingOperations/1000/0"]["real_time"]
changed = runs["BM_WalkPendingOperations/1000/1"]["real_time"]
loop = runs["BM_VirtualCallLoop/1000"]["real_time"]
unit = runs["BM_VirtualCallLoop/1000"]["time_unit"]
print(f"per-frame walk of 1000 pending operations {walk:8.1f} {unit}   1000 virtual calls {loop:8.1f} {unit}   "
      f"ratio {walk / loop:5.2f} (target < 2)")
print(f"  the same walk in a frame whose tables changed (every operation looks its bundle up): {changed:8.1f} {unit}")
'
