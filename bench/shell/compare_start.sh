#!/usr/bin/env bash
# Process start: `tvshell --help` and `tvpack --help` against a C++ program that links only the
# C++ runtime (tv_start_floor), each started 300 times, the three interleaved so that a change in
# the machine's load falls on all alike. Prints per program the median wall time of a start, the
# shared libraries it loads (counted from the dynamic linker's own trace) and the ratio to the floor.
# With a second build directory, that build's tools are timed beside the first (before and after).
#
#   bench/shell/compare_start.sh [BUILD_DIR [OTHER_BUILD_DIR]]
set -euo pipefail
BUILD=${1:-build}
OTHER=${2:-}
programs=("$BUILD/bench/shell/tv_start_floor" "$BUILD/tools/tvshell/tvshell" "$BUILD/tools/tvpack/tvpack")
[[ -n $OTHER ]] && programs+=("$OTHER/tools/tvshell/tvshell" "$OTHER/tools/tvpack/tvpack")
for program in "${programs[@]}"; do
    [[ -x $program ]] || { echo "missing $program: build it first" >&2; exit 2; }
done
python3 - "${programs[@]}" <<'PY'
import os, statistics, subprocess, sys, time

RUNS = 300
programs = sys.argv[1:]
times = {p: [] for p in programs}
for _ in range(RUNS):
    for program in programs:
        start = time.perf_counter()
        subprocess.run([program, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times[program].append(time.perf_counter() - start)

def libraries(program):
    # The dynamic linker names every object it initialises; the program itself is not among them.
    trace = subprocess.run([program, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           env=dict(os.environ, LD_DEBUG="libs"), check=False).stderr
    return len({line.split("calling init:")[1].strip() for line in trace.splitlines() if "calling init:" in line})

floor = statistics.median(times[programs[0]]) * 1e3
for program in programs:
    ms = statistics.median(times[program]) * 1e3
    label = program
    print(f"{label:45} --help: median {ms:6.2f} ms   {libraries(program):3} shared libraries   "
          f"ratio to the floor {ms / floor:5.2f}")
PY
