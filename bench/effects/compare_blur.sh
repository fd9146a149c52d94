#!/usr/bin/env bash
# RapidBlurEffect on a 1080x1920 camera image (288x512 working image, four blur passes, pooled
# targets) against one Graphics.Blit copy of the same image, on headless EGL with glFinish, in one
# benchmark run on the same context. Prints both per frame, the ratio (the goal is at most 3x the
# copy) and the blur's draw calls.
#
#   bench/effects/compare_blur.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/effects/effects_blur_bench" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
blur = medians.real_time(runs["BM_RapidBlur/real_time"], "ms")
copy = medians.real_time(runs["BM_BlitCopy/real_time"], "ms")
calls = runs["BM_RapidBlur/real_time"].get("draw_calls", 0)
rate = runs["BM_RapidBlur/real_time"].get("rate", 0)
print(f"RapidBlurEffect, 1080x1920 at rate {rate:.2f} ({int(1080 / rate)}x{int(1920 / rate)}, {calls:.0f} draws): {blur:7.3f} ms per frame")
print(f"one Graphics.Blit copy of the 1080x1920 image:                 {copy:7.3f} ms")
print(f"ratio blur / copy: {blur / copy:5.2f}x (goal: at most 3x)")
' <<< "$report"
