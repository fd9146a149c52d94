#!/usr/bin/env bash
# XXT.Decrypt of 1 MB against the published routine in plain C (memcpy word conversion, same
# optimisation level as ours), in one benchmark run; prints both throughputs (medians) and the
# ratio (ours / baseline). The repetitions of the two alternate in random order: on a shared
# machine the speed drifts by a fifth within a minute, and runs of one side after the other
# measured the drift (ratios from 0.82 to 1.14 for the same build).
#
#   bench/shell/compare_xxt.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/shell/shell_xxt_bench" --benchmark_repetitions=15 \
    --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true)
python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
ours = runs["BM_XXTDecrypt"]["bytes_per_second"] / 1e6
base = runs["BM_ReferenceDecrypt"]["bytes_per_second"] / 1e6
print(f"XXT.Decrypt 1 MB: ours {ours:7.1f} MB/s   reference C {base:7.1f} MB/s   ratio ours/reference {ours / base:5.2f}")
' <<< "$report"
