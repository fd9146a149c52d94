#!/usr/bin/env bash
# The binding layer against its baselines, in one benchmark run: CallFunction("_G.sendMsg") against
# the raw C API sequence doing the same call (limit 2), and the per-frame driver's batched
# behaviour dispatch over 10,000 behaviours against a pure-Lua loop over the same cached
# (function, self) pairs (limit 1.5). Prints the medians and the ratios; exits 1 when a ratio is
# over its limit or a frame missed a behaviour.
#
#   bench/luabind/compare_luabind.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/luabind/luabind_bench" --benchmark_repetitions=5 \
    --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
ns = lambda name: medians.real_time(runs[name], "ns")
failed = False
for label, ours, base, limit in (
        ("CallFunction(\"_G.sendMsg\") / raw C API  ", "BM_CallFunctionSendMsg", "BM_RawCApiSendMsg", 2.0),
        ("driver frame / pure-Lua loop, 10,000 calls", "BM_DriverFrame", "BM_PureLuaLoop", 1.5)):
    o, b = ns(ours), ns(base)
    ratio = o / b
    failed |= ratio > limit
    verdict = "ok" if ratio <= limit else "OVER LIMIT"
    print(f"{label}: ours {o:10.1f} ns   baseline {b:10.1f} ns   ratio {ratio:4.2f} (limit {limit:.2f}) {verdict}")
frame = runs["BM_DriverFrame"]
if frame["first_updates_per_frame"] != 1 or frame["last_updates_per_frame"] != 1:
    print("the driver frame did not call every behaviour once")
    failed = True
single, batched = ns("BM_OneCallPerBehaviour") / 10000, ns("BM_DriverFrame") / 10000
print(f"for reference, one C->Lua call per behaviour: {single:6.1f} ns each, batched {batched:6.1f} ns each")
sys.exit(1 if failed else 0)
' <<< "$report"
