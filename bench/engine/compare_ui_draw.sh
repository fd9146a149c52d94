#!/usr/bin/env bash
# A 720x1280 frame of 2,000 UI images from one atlas, 500 moving: the engine's frame (UI rebuild,
# batching, drawing, glFinish) against a hand-written GLES 3 program drawing the same 2,000 quads
# from one vertex buffer in one draw call, in one benchmark run on headless EGL. Prints the medians,
# the ratio (engine / baseline) and the UI draw calls; exits 1 when the ratio is above 1.5 or the
# draw calls above 4.
#
#   bench/engine/compare_ui_draw.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
# Interleaved repetitions, so a busy machine weighs on both sides alike.
report=$(bench_json "$BUILD/bench/engine/engine_ui_draw_bench" --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.5)
python3 -c '
import json, sys
runs = {b["run_name"]: b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    run = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale
engine, base = ms("BM_UiFrameEngine"), ms("BM_UiFrameBaseline")
calls = int(runs["BM_UiFrameEngine"]["ui_draw_calls"])
ratio = engine / base
ok = ratio <= 1.5 and calls <= 4
verdict = "ok" if ok else "OVER LIMIT"
print(f"UI frame, 2,000 images (500 moving), 720x1280: engine {engine:7.2f} ms   baseline {base:7.2f} ms   "
      f"ratio {ratio:4.2f} (limit 1.50)   UI draw calls {calls} (limit 4)   {verdict}")
sys.exit(0 if ok else 1)
' <<< "$report"
