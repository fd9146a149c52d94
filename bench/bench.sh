# Sourced by the comparison scripts: runs one benchmark binary and writes its JSON report, with
# the repetitions' aggregates only, for a reader built on bench/medians.py (on PYTHONPATH here).
# A binary that is not built fails the script before any reading starts:
#
#   report=$(bench_json BUILD_DIR/bench/<folder>/<binary> [--benchmark_... flags])
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

bench_json() {
    local bench=$1
    shift
    [[ -x $bench ]] || { echo "missing $bench: build $(basename "$bench") first" >&2; exit 2; }
    "$bench" --benchmark_format=json --benchmark_report_aggregates_only=true "$@" 2>/dev/null
}
