#!/usr/bin/env bash
# Packs the sample game and plays all its stages headless, drawing on a small screen: every
# stage must start, the last one must be reached, and nothing may log an error. The sample is
# what new users copy from, and each kit shows itself there, so a broken stage fails here.
# Usage: sample_game_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "sample game test: $*" >&2
    exit 1
}

"$build/tools/tvpack/tvpack" build --src "$source/content/sample" --out "$work/content" --build-id 1 \
    --patch-id 1 > "$work/pack.log" || fail "tvpack build failed: $(cat "$work/pack.log")"
# A phone-like storage: the gallery (DCIM/Camera) four levels above the data directory.
mkdir -p "$work/storage/Android/data/sample/files" "$work/storage/DCIM/Camera"
"$build/tools/tvshell/tvshell" run --content "$work/content" --data-root "$work/storage/Android/data/sample/files" --frames 900 \
    --screen 360x640 > "$work/run.log" 2>&1 || fail "tvshell run failed: $(tail -40 "$work/run.log")"
if grep -q "^E:" "$work/run.log"; then
    fail "errors while playing: $(grep "^E:" "$work/run.log")"
fi
grep -q "^I: Stages: all played" "$work/run.log" ||
    fail "the stages did not all play in 900 frames: $(grep "Stage" "$work/run.log")"
# The dressing stage's turn passes each of its animation events once.
dressing=$(awk '/^I: Stage dressing:/ {on = 1; next} /^I: Stage / {on = 0} on' "$work/run.log")
[ "$(grep -c "^I: sendMsg: MSG_ANIM_STATE turn_back$" <<< "$dressing")" = 1 ] ||
    fail "the dressing stage's turn did not reach sendMsg exactly once: $(grep "MSG_ANIM_STATE" <<< "$dressing")"
ls "$work"/storage/DCIM/Camera/FM*.png > /dev/null 2>&1 || fail "the director stage saved no screenshot"
echo "sample game test: $(grep -c "^I: Stage .*: frames" "$work/run.log") stages played"
grep "^I: Stage .*: frames" "$work/run.log"
