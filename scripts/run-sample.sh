#!/usr/bin/env bash
# Installs what is needed, builds, packs the sample game and runs it headless.
# Arguments go to `tvshell run` (for example --frames 600 or --platform android).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TV_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
out="$build/sample"
"$build/tools/tvpack/tvpack" build --src "$root/content/sample" --out "$out/content" --build-id 1 --patch-id 1
"$build/tools/tvshell/tvshell" run --content "$out/content" --data-root "$out/data" --frames 300 "$@"
