#!/usr/bin/env bash
# The sample game's headless frame at 720x1280 on llvmpipe: tvshell runs the packed sample for
# 100 and for 400 frames, drawing (EGL) and with --no-render; the time of the 300 frames between
# the two runs, per frame, is each side's frame time (the boot and the first frames cancel out).
# Prints both, the ratio and the drawing's share.
#
#   bench/engine/compare_sample_frame.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$root/build}
tvpack=$BUILD/tools/tvpack/tvpack
tvshell=$BUILD/tools/tvshell/tvshell
[[ -x $tvpack && -x $tvshell ]] || { echo "build tvpack and tvshell first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tvpack" build --src "$root/content/sample" --out "$work/content" --build-id 1 --patch-id 1 > /dev/null
# The first start extracts the data pack; later starts find it in place, so every timed run does the same.
"$tvshell" run --content "$work/content" --data-root "$work/data" --frames 5 --no-render > /dev/null
python3 - "$tvshell" "$work" <<'PY'
import subprocess, sys, time
tvshell, work = sys.argv[1], sys.argv[2]
def run(frames, *extra):
    start = time.perf_counter()
    subprocess.run([tvshell, "run", "--content", f"{work}/content", "--data-root", f"{work}/data", "--frames",
                    str(frames), "--screen", "720x1280", *extra], check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start
def per_frame(*extra):  # the fastest of three runs of each length
    return (min(run(400, *extra) for _ in range(3)) - min(run(100, *extra) for _ in range(3))) * 1000 / 300
drawn, bare = per_frame(), per_frame("--no-render")
print(f"sample game frame, 720x1280 headless (llvmpipe): drawn {drawn:6.2f} ms   --no-render {bare:6.2f} ms   "
      f"ratio {drawn / bare if bare > 0 else float('inf'):5.2f}   drawing {drawn - bare:6.2f} ms per frame")
PY
