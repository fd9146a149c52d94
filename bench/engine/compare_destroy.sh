#!/usr/bin/env bash
# Destroying 10,000 / 100,000 / 1,000,000 nodes (one behaviour each) one by one, by unloading their
# scene and by destroying their parent, a million nodes at every size, out of the caches, the runs
# of all sizes interleaved so a busy spell on the machine does not fall on one size. Prints the
# median time per node at each size and the growth from 10,000 to 100,000 and to 1,000,000 (the
# cost is linear when the growth stays near 1), beside plain C++ nodes of heap objects as big as ours
# freed front to back (the ratio to it is shown, not judged); exits 1 when a growth is above 1.3.
#
#   bench/engine/compare_destroy.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/engine/engine_destroy_bench" \
    --benchmark_enable_random_interleaving=true)
python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
def ns_per_node(name, count):
    [run] = [r for key, r in runs.items() if key.startswith(f"{name}/{count}/")]
    return medians.real_time(run, "ns") / count
failed = False
floor = [ns_per_node("BM_DestroyBaseline", n) for n in (10_000, 100_000, 1_000_000)]
print(f"plain C++ nodes, freed in order: {floor[0]:7.1f} / {floor[1]:7.1f} / {floor[2]:7.1f} ns per node at 10k / 100k / 1M")
for label, name in (("one by one", "BM_DestroyOneByOne"), ("by scene unload", "BM_DestroyBySceneUnload"),
                    ("by their parent", "BM_DestroyByParent")):
    costs = [ns_per_node(name, n) for n in (10_000, 100_000, 1_000_000)]
    growth = [costs[1] / costs[0], costs[2] / costs[0]]
    failed |= max(growth) > 1.3
    verdict = "ok" if max(growth) <= 1.3 else "OVER LIMIT"
    ratios = " / ".join(f"{c / f:4.2f}" for c, f in zip(costs, floor))
    print(f"destroy {label:16}: {costs[0]:7.1f} / {costs[1]:7.1f} / {costs[2]:7.1f} ns per node at 10k / 100k / 1M"
          f"   ratio to plain {ratios}   growth 100k/10k {growth[0]:4.2f}, 1M/10k {growth[1]:4.2f} (limit 1.30) {verdict}")
sys.exit(1 if failed else 0)
' <<< "$report"
