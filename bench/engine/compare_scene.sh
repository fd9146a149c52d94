#!/usr/bin/env bash
# The engine's frame over 10,000 / 100,000 / 1,000,000 nodes with one empty behaviour each against
# the same virtual calls on heap objects of a behaviour's size, and 100,000 one-frame stepped tasks
# against 100,000 heap callbacks run from a vector, in one benchmark run. Prints the medians, the
# ratios (engine / baseline) and the engine's cost per node as the count grows; then the frames
# again with an Update that writes a field of its own, where both sides read every object (shown,
# not judged). Exits 1 when the ratio at 100,000 nodes or for the tasks is above 2, or the cost
# per node grows more than 1.5x from 10,000 to 100,000 nodes (1,000,000 is shown, not judged).
#
#   bench/engine/compare_scene.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/engine/engine_scene_bench" --benchmark_repetitions=5 \
    --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
us = medians.times(sys.stdin)
failed = False
def verdict(value, limit):
    global failed
    failed |= value > limit
    return f"(limit {limit:4.2f}) " + ("ok" if value <= limit else "OVER LIMIT")
per_node = {}
for n in (10_000, 100_000, 1_000_000):
    o, b = us(f"BM_FrameEngine/{n}"), us(f"BM_FrameBaseline/{n}")
    per_node[n] = o * 1e3 / n
    judged = verdict(o / b, 2.0) if n == 100_000 else ""
    print(f"frame, {n:9,} nodes: engine {o:9.1f} us ({per_node[n]:4.2f} ns/node)   baseline {b:9.1f} us "
          f"({b * 1e3 / n:4.2f} ns/node)   ratio {o / b:4.2f} {judged}")
print(f"frame cost per node, growth 10k -> 100k: {per_node[100_000] / per_node[10_000]:4.2f} "
      f"{verdict(per_node[100_000] / per_node[10_000], 1.5)}   10k -> 1M: {per_node[1_000_000] / per_node[10_000]:4.2f}")
for n in (10_000, 100_000, 1_000_000):
    o, b = us(f"BM_FrameEngineCounting/{n}"), us(f"BM_FrameBaselineCounting/{n}")
    print(f"frame, {n:9,} nodes, Update writes a field: engine {o * 1e3 / n:5.2f} ns/node   "
          f"baseline {b * 1e3 / n:5.2f} ns/node   ratio {o / b:4.2f}")
o, b = us("BM_TasksEngine"), us("BM_TasksBaseline")
print(f"100,000 tasks waiting one frame: engine {o:9.1f} us   baseline {b:9.1f} us   ratio {o / b:4.2f} {verdict(o / b, 2.0)}")
sys.exit(1 if failed else 0)
' <<< "$report"
