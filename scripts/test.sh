#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
cd "${TV_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 300
# Then a few seconds of every fuzz target, in a clang build of its own (TV_FUZZ_SECONDS=0 skips).
fuzz_seconds=${TV_FUZZ_SECONDS:-3}
if [ "$fuzz_seconds" != 0 ] && command -v clang++ >/dev/null; then
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
