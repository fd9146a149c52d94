#!/usr/bin/env bash
# The asset bundle manager's scale targets, in two benchmark runs (repetitions interleaved, so a
# change in the machine's load spreads over every size alike):
#   - time per bundle loading and releasing 1,000 / 3,000 / 10,000 bundles over time per bundle at
#     100 (limit 1.3 at 10,000), beside the floor: plain C++ making as many blocks of the same sizes
#     per bundle and the same lookups in tables of the same sizes, released cold the same way, so
#     its growth is what the memory hierarchy and the allocator give any code of this shape;
#   - one per-frame walk of the in-progress list (1,000 fetches and 1,000 asset operations waiting
#     for them, 1,000 bundles loaded) against a plain loop over the same heap objects doing the same
#     work, in a frame in which nothing arrived and in one in which the tables changed (limit 2).
# Prints ours, the baseline and the ratio; exits 1 when a ratio is over its limit.
#
#   bench/resources/compare_resources.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BENCH=$BUILD/bench/resources/resources_bench
[[ -x $BENCH ]] || { echo "missing $BENCH: build resources_bench first" >&2; exit 2; }
# The walks run apart, with more repetitions: each repetition sets the manager up afresh, and where
# its blocks land moves a walk of some microseconds by a third, so their median needs more of them.
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
    --benchmark_filter=LoadAndRelease >"$OUT/load.json" 2>/dev/null
"$BENCH" --benchmark_format=json --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
    --benchmark_filter=Walk >"$OUT/walk.json" 2>/dev/null
PYTHONPATH="$(dirname "$0")/.." python3 - "$OUT/load.json" "$OUT/walk.json" <<'EOF_PY'
import sys
import medians
runs = {}
for path in sys.argv[1:]:
    with open(path) as report:
        runs.update(medians.read(report))
failed = False
per_small = runs["BM_LoadAndRelease/100/real_time"]["us_per_bundle"]
floor_small = runs["BM_LoadAndReleaseFloor/100/real_time"]["us_per_bundle"]
for count in (1000, 3000, 10000):
    large = runs[f"BM_LoadAndRelease/{count}/real_time"]
    per_large, deps = large["us_per_bundle"], large["avg_dependencies"]
    ratio = per_large / per_small
    limit = "(limit 1.30)" if count == 10000 else "            "
    if count == 10000:
        failed |= ratio > 1.3
    floor_large = runs[f"BM_LoadAndReleaseFloor/{count}/real_time"]["us_per_bundle"]
    print(f"load+release per bundle: {count:5} bundles {per_large:7.2f} us   100 bundles {per_small:7.2f} us   "
          f"ratio {ratio:4.2f} {limit} growth {per_large - per_small:+6.2f} us   average dependencies {deps:.2f}")
    print(f"  floor (plain C++, same blocks and lookups): {count:5} bundles {floor_large:6.2f} us   "
          f"100 bundles {floor_small:6.2f} us   ratio {floor_large / floor_small:4.2f} growth {floor_large - floor_small:+6.2f} us")
small = runs["BM_LoadAndRelease/100/real_time"]
large = runs["BM_LoadAndRelease/10000/real_time"]
for label, key in (("release alone", "us_release_per_bundle"), ("kernel time  ", "us_system_per_bundle")):
    print(f"  of that, {label}: 10000 bundles {large[key]:7.2f} us   100 bundles {small[key]:7.2f} us")
floor_blocks = runs["BM_LoadAndReleaseFloor/100/real_time"]["blocks_per_bundle"]
small = runs["BM_LoadAndReleaseFloor/100/real_time"]["us_release_per_bundle"]
large = runs["BM_LoadAndReleaseFloor/10000/real_time"]["us_release_per_bundle"]
print(f"  floor release alone:      10000 bundles {large:7.2f} us   100 bundles {small:7.2f} us   "
      f"({floor_blocks:.1f} blocks per bundle)")
for label, arg in (("nothing arrived  ", 0), ("tables changed   ", 1)):
    ours = medians.real_time(runs[f"BM_WalkPendingOperations/{arg}"], "ns")
    base = medians.real_time(runs[f"BM_WalkBaseline/{arg}"], "ns")
    count = int(runs[f"BM_WalkPendingOperations/{arg}"]["operations"])
    ratio = ours / base
    failed |= ratio >= 2.0
    verdict = "ok" if ratio < 2.0 else "OVER LIMIT"
    print(f"walk of {count} pending operations, {label}: ours {ours:8.0f} ns   plain loop {base:8.0f} ns   "
          f"ratio {ratio:4.2f} (limit 2.00) {verdict}")
sys.exit(1 if failed else 0)
EOF_PY
