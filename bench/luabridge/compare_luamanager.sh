#!/usr/bin/env bash
# LuaManager and LuaBehaviour on the real engine frame against their floors, in one benchmark run:
#   - the frame of 10,000 LuaBehaviours with an Update against a pure-Lua loop over the same cached
#     (function, self) pairs (limit 1.5);
#   - loading 2,000 enciphered ~3 KB scripts from the Lua bundle as require does (read, decipher,
#     compile) against compiling the same plain sources from memory, and reading + deciphering
#     against deciphering alone.
# Prints the medians and the ratios; exits 1 when the frame is over its limit or missed a behaviour.
#
#   bench/luabridge/compare_luamanager.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/luabridge/luamanager_bench" --benchmark_repetitions=5 \
    --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
runs = medians.read(sys.stdin)
us = lambda name: medians.real_time(runs[name], "us")
frame, floor, single = us("BM_EngineFrame10kBehaviours"), us("BM_PureLuaLoop10k"), us("BM_OneCallPerBehaviour10k")
ratio = frame / floor
failed = ratio > 1.5
verdict = "ok" if ratio <= 1.5 else "OVER LIMIT"
print(f"frame, 10,000 LuaBehaviours: ours {frame:8.1f} us   pure-Lua loop over the pairs {floor:8.1f} us   "
      f"ratio {ratio:4.2f} (limit 1.50) {verdict}")
counts = runs["BM_EngineFrame10kBehaviours"]
if counts["first_updates_per_frame"] != 1 or counts["last_updates_per_frame"] != 1:
    print("the frame did not call every behaviour once")
    failed = True
print(f"  for reference: one C->Lua call per behaviour {single * 0.1:6.1f} ns each, batched {frame * 0.1:5.1f} ns each")
rate = lambda name: 2000 / us(name) * 1e6
for label, ours, base_label, base in (
        ("load (read, decipher, compile)", "BM_LoadBundleScripts2000", "compile from memory", "BM_CompileOnly2000"),
        ("read + decipher              ", "BM_ReadBundleScripts2000", "decipher alone     ", "BM_DecryptOnly2000")):
    print(f"2,000 scripts, {label}: ours {rate(ours):8.0f} scripts/s   {base_label} {rate(base):8.0f} scripts/s   "
          f"ratio {us(ours) / us(base):4.2f}")
sys.exit(1 if failed else 0)
' <<< "$report"
