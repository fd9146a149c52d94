#!/usr/bin/env bash
# XXT.Decrypt of 1 MB against the published routine in plain C (memcpy word conversion, same
# optimisation level as ours), in one
# benchmark run; prints both throughputs and the ratio (ours / baseline).
#
#   bench/shell/compare_xxt.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BENCH=$BUILD/bench/shell/shell_xxt_bench
[[ -x $BENCH ]] || { echo "missing $BENCH: build shell_xxt_bench first" >&2; exit 2; }
"$BENCH" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.3 2>/dev/null | PYTHONPATH="$(dirname "$0")/.." python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
ours = runs["BM_XXTDecrypt"]["bytes_per_second"] / 1e6
base = runs["BM_ReferenceDecrypt"]["bytes_per_second"] / 1e6
print(f"XXT.Decrypt 1 MB: ours {ours:7.1f} MB/s   reference C {base:7.1f} MB/s   ratio ours/reference {ours / base:5.2f}")
'
