#!/usr/bin/env bash
# 5, 10 and 20 skinned meshes of 5,000 vertices and 40 bones (GPU skinning, every bone moving)
# against the same meshes drawn unskinned, 720x1280 on headless EGL with glFinish, in one
# benchmark run. Prints each frame cost, the share of the frame spent in skinning and how the
# skinned frame scales from 5 to 20 meshes.
#
#   bench/engine/compare_skinned.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/engine/engine_skinned_bench" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3)
python3 -c '
import json, sys
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    run = runs[name]
    return run["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
for n in (5, 10, 20):
    skinned, static = ms(f"BM_SkinnedFrame/{n}/real_time"), ms(f"BM_StaticFrame/{n}/real_time")
    share = (skinned - static) / skinned if skinned > 0 else 0.0
    print(f"{n:2d} meshes x 5,000 vertices x 40 bones: skinned {skinned:7.2f} ms   unskinned {static:7.2f} ms   "
          f"ratio {skinned / static:4.2f}   skinning share {share * 100:5.1f} %")
s5, s20 = ms("BM_SkinnedFrame/5/real_time"), ms("BM_SkinnedFrame/20/real_time")
print(f"scaling 5 -> 20 meshes (4x the work): skinned frame x{s20 / s5:4.2f}")
' <<< "$report"
