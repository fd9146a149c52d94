#!/usr/bin/env bash
# A 1,000-point paint stroke (LerpPaintPoint at a spacing of 1 on the default 576x1024 canvas,
# brushes of 300 and 30 pixels) on headless EGL with glFinish, in one benchmark run beside its
# floor on the same context: 1,000 Graphics.Blit copies of the canvas (one full-canvas pass per
# stamp), and the same stroke with a brush that reads the canvas, which needs a copy per stamp.
# Prints ms per stroke, stamps per second and the ratios.
#
#   bench/effects/compare_paint.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/effects/effects_paint_bench" --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
ms = medians.times(sys.stdin, unit="ms")
copies = ms("BM_CanvasCopies/real_time")
print(f"1,000 full-canvas copies (the floor of one full-canvas pass per stamp): {copies:8.2f} ms")
for size in (300, 30):
    stroke = ms(f"BM_Stroke/{size}/real_time")
    reading = ms(f"BM_StrokeReadingTheCanvas/{size}/real_time")
    print(f"1,000-point stroke, {size:3d}-pixel brush: {stroke:8.2f} ms per stroke   {1000.0 / stroke * 1e3:9.0f} stamps/s   "
          f"vs copies {stroke / copies:5.2f}x   brush reading the canvas {reading:8.2f} ms ({reading / stroke:5.1f}x slower)")
' <<< "$report"
