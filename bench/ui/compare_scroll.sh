#!/usr/bin/env bash
# A vertical scroll view flung at 5,000 units per second for 120 frames over 1,000,000 items
# against the same fling over 100 items, side by side in one benchmark, beside the Lua
# changeCallback calls of that fling made alone. Prints the per-frame medians, the ratio (long /
# short list, limit 1.1), the callbacks' share and the item node counts (which must equal the pool
# size); exits 1 when the ratio is over its limit or a list holds more nodes than its pool.
#
#   bench/ui/compare_scroll.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/ui/ui_scroll_bench" --benchmark_repetitions=5 --benchmark_min_time=0.5 \
   )
python3 -c '
import sys
import medians
(run,) = medians.read(sys.stdin).values()
short, long_, alone = run["short_frame_us"], run["long_frame_us"], run["callbacks_frame_us"]
calls = run["callbacks_per_fling"]
ratio = long_ / short
failed = ratio > 1.1
for label, key in (("100 items", "short"), ("1,000,000 items", "long")):
    nodes, pool = int(run[key + "_nodes"]), int(run[key + "_pool"])
    failed |= nodes != pool
    us = run[key + "_frame_us"]
    print(f"fling over {label:>15}: {us:7.2f} us per frame   item nodes {nodes} (pool {pool})")
print(f"changeCallback calls alone   : {alone:7.3f} us per frame ({calls:.0f} Lua calls per fling of 120 frames)")
print(f"the long list without them   : {long_ - alone:7.2f} us per frame")
verdict = "ok" if ratio <= 1.1 else "OVER LIMIT"
print(f"ratio 1,000,000 / 100 items  : {ratio:4.2f} (limit 1.10) {verdict}")
sys.exit(1 if failed else 0)
' <<< "$report"
