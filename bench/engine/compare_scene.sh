#!/usr/bin/env bash
# The engine's frame over 10,000 nodes against 10,000 plain virtual calls, and 100,000 one-frame
# stepped tasks against 100,000 heap callbacks run from a vector, in one benchmark run. Prints the
# medians and the ratios (engine / baseline); exits 1 when a ratio is above its limit of 2.
#
#   bench/engine/compare_scene.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BENCH=$BUILD/bench/engine/engine_scene_bench
[[ -x $BENCH ]] || { echo "missing $BENCH: build engine_scene_bench first" >&2; exit 2; }
"$BENCH" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.3 2>/dev/null | PYTHONPATH="$(dirname "$0")/.." python3 -c '
import sys
import medians
us = medians.times(sys.stdin)
failed = False
for label, ours, base in (("frame, 10,000 nodes with an empty Update", "BM_FrameEngine", "BM_FrameBaseline"),
                          ("100,000 tasks waiting one frame", "BM_TasksEngine", "BM_TasksBaseline")):
    o, b = us(ours), us(base)
    ratio = o / b
    verdict = "ok" if ratio <= 2.0 else "OVER LIMIT"
    failed |= ratio > 2.0
    print(f"{label}: engine {o:9.1f} us   baseline {b:9.1f} us   ratio {ratio:4.2f} (limit 2.00) {verdict}")
sys.exit(1 if failed else 0)
'
