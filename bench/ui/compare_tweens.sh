#!/usr/bin/env bash
# 10,000 running TweenPositions per frame against a plain loop evaluating the same easing and
# writing the same 10,000 local positions, side by side in one benchmark. Prints both per-frame
# medians and the ratio (tweens / plain loop, limit 2); exits 1 over the limit.
#
#   bench/ui/compare_tweens.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/ui/ui_tween_bench" --benchmark_repetitions=5 --benchmark_min_time=0.5)
python3 -c '
import sys
import medians
(run,) = medians.read(sys.stdin).values()
tween, plain = run["tween_frame_us"], run["plain_frame_us"]
ratio = tween / plain
print(f"10,000 TweenPositions, one frame : {tween:8.1f} us")
print(f"plain loop, same easing, writes  : {plain:8.1f} us")
verdict = "ok" if ratio <= 2.0 else "OVER LIMIT"
print(f"ratio tweens / plain loop        : {ratio:5.2f} (limit 2.00) {verdict}")
sys.exit(0 if ratio <= 2.0 else 1)
' <<< "$report"
