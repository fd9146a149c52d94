#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
cd "${TV_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
# Then a few seconds of every fuzz target, in a clang build of its own. The instrumented build
# costs about as much as the first one, so on a machine of fewer than 4 cores (CI's runner) it
# runs only when TV_FUZZ_SECONDS asks for it; TV_FUZZ_SECONDS=0 skips it everywhere.
fuzz_seconds=${TV_FUZZ_SECONDS:-}
if [ -z "$fuzz_seconds" ] && [ "$(nproc)" -ge 4 ]; then
  fuzz_seconds=3
fi
if [ -n "$fuzz_seconds" ] && [ "$fuzz_seconds" != 0 ] && command -v clang++ >/dev/null; then
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
