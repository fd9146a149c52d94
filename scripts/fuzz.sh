#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (into build-fuzz/, or $TV_FUZZ_BUILD_DIR) and runs each
# for SECONDS (default 60), all in parallel, from its seed corpus and dictionary. Prints the
# executions per target and fails when any target finds a crash, a leak or a timeout; the
# input that did it is kept in $build/fuzz-findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Per-target libFuzzer flags (a larger -max_len where nesting depth matters) are in
# fuzz/<folder>/<target>.flags; seeds in fuzz/<folder>/corpus/<name>/, dictionaries in
# fuzz/<folder>/<name>.dict (<name> is the target without its "fuzz_" or "_fuzz"). All targets
# run at once unless TV_FUZZ_JOBS says how many.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${TV_FUZZ_BUILD_DIR:-$root/build-fuzz}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 1; }
generator=()
command -v ninja >/dev/null && [ ! -f "$build/Makefile" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_BUILD_FUZZ=ON -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

mapfile -t sources < <(cd "$root/fuzz" && grep -ho 'tv_add_fuzzer([a-z0-9_]*' ./*/CMakeLists.txt | sed 's/tv_add_fuzzer(//' | sort)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${sources[@]}")

run_one() {
  local target=$1 seconds=$2 root=$3 build=$4
  local exe folder short corpus seeds dict flags out
  exe=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n1)
  folder=$(grep -l "tv_add_fuzzer($target " "$root"/fuzz/*/CMakeLists.txt | xargs dirname)
  short=${target#fuzz_}
  short=${short%_fuzz}
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus" "$build/fuzz-findings/$target"
  for seeds in "$folder/corpus/$short" "$folder/corpus/${short%%_*}"; do
    if [ -d "$seeds" ]; then
      cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
      break
    fi
  done
  flags=()
  dict="$folder/$short.dict"
  [ -f "$dict" ] && flags+=("-dict=$dict")
  [ -f "$folder/$target.flags" ] && read -r -a extra <"$folder/$target.flags" && flags+=("${extra[@]}")
  out="$build/fuzz-findings/$target/log.txt"
  # One process per target; -rss_limit_mb catches unbounded memory, -timeout a hang.
  (cd "$build/fuzz-findings/$target" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 "$exe" "$corpus" "${flags[@]}" \
      -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$target/" >"$out" 2>&1)
  local status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out" | grep -o '[0-9]*$' || echo "?")
  if [ $status -eq 0 ]; then
    printf '%-24s %12s executions  ok\n' "$target" "$runs"
  else
    printf '%-24s %12s executions  FINDING (see %s)\n' "$target" "$runs" "$out"
  fi
  return $status
}
export -f run_one

status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "${TV_FUZZ_JOBS:-${#targets[@]}}" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build" || status=1
exit $status
