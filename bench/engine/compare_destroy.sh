#!/usr/bin/env bash
# Destroying 10,000 / 100,000 / 1,000,000 nodes (one behaviour each) one by one, by unloading their
# scene and by destroying their parent. Prints the time per node at each size and the growth from
# 10,000 to 1,000,000 (the cost is linear when the growth stays near 1); exits 1 above 1.3.
#
#   bench/engine/compare_destroy.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BENCH=$BUILD/bench/engine/engine_destroy_bench
[[ -x $BENCH ]] || { echo "missing $BENCH: build engine_destroy_bench first" >&2; exit 2; }
"$BENCH" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"]}
def ns_per_node(name, count):
    run = runs[f"{name}/{count}/iterations:3"]
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["real_time"] * scale / count
failed = False
for label, name in (("one by one", "BM_DestroyOneByOne"), ("by scene unload", "BM_DestroyBySceneUnload"),
                    ("by their parent", "BM_DestroyByParent")):
    costs = [ns_per_node(name, n) for n in (10_000, 100_000, 1_000_000)]
    growth = costs[2] / costs[0]
    failed |= growth > 1.3
    verdict = "ok" if growth <= 1.3 else "OVER LIMIT"
    print(f"destroy {label:16}: {costs[0]:7.1f} / {costs[1]:7.1f} / {costs[2]:7.1f} ns per node at 10k / 100k / 1M"
          f"   growth 1M/10k {growth:4.2f} (limit 1.30) {verdict}")
sys.exit(1 if failed else 0)
'
