#!/usr/bin/env bash
# The spring-bone step pass (10 and 100 characters x 50 bones x 2 colliders per bone) against a
# flat-array loop of the same arithmetic, in one benchmark run: prints both medians, the ratio
# (engine / baseline, limit 2) and the growth from 10 to 100 characters (linear: 10). Then Combine
# of a body and 6 parts of 5,000 vertices beside CombineMeshes alone. Exits 1 when a ratio is over.
#
#   bench/character/compare_character.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
source "$(dirname "$0")/../bench.sh"
report=$(bench_json "$BUILD/bench/character/character_bench" --benchmark_repetitions=5 \
    --benchmark_min_time=0.3)
python3 -c '
import sys
import medians
us = medians.times(sys.stdin)
over = False
for n in (10, 100):
    e, b = us(f"BM_SpringBoneStepEngine/{n}"), us(f"BM_SpringBoneStepBaseline/{n}")
    ratio = e / b
    over = over or ratio > 2.0
    verdict = "ok" if ratio <= 2.0 else "OVER LIMIT"
    print(f"spring-bone step, {n:3d} characters x 50 bones: engine {e:9.1f} us   baseline {b:9.1f} us   "
          f"ratio {ratio:4.2f} (limit 2.00) {verdict}")
growth_e = us("BM_SpringBoneStepEngine/100") / us("BM_SpringBoneStepEngine/10")
growth_b = us("BM_SpringBoneStepBaseline/100") / us("BM_SpringBoneStepBaseline/10")
print(f"growth 10 -> 100 characters: engine x{growth_e:5.1f}   baseline x{growth_b:5.1f}   (linear: x10)")
c, m = us("BM_CharacterCombine") / 1e3, us("BM_CombineMeshesAlone") / 1e3
print(f"Combine, body + 6 parts of 5,000 vertices: {c:6.2f} ms   CombineMeshes alone {m:6.2f} ms   ratio {c / m:4.2f}")
sys.exit(1 if over else 0)
' <<< "$report"
