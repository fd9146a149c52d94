#!/usr/bin/env bash
# Installs what is needed, builds, packs the sample game and runs it headless twice: a first
# start (the data pack is extracted, the game boots into Lua, shows its dialog, ends loading and
# plays its stages one after another), then a second start that finds the files in place and
# installs a patch, rebooting into the patched scripts. The first start writes every 30th frame
# as a PNG file into build/sample/frames/ (frame 30 shows the dialog over the loading panel; the
# log's "Stage <name>: frames A-B" lines say which frames show which stage). Arguments go to both
# `tvshell run`s (e.g. --platform android).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TV_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
tvpack="$build/tools/tvpack/tvpack"
tvshell="$build/tools/tvshell/tvshell"
out="$build/sample"
rm -rf "$out"
mkdir -p "$out"

"$tvpack" build --src "$root/content/sample" --out "$out/content" --build-id 1 --patch-id 1
# As on a phone, the data directory lies four levels below the storage whose DCIM/Camera is the
# gallery: the director stage's screenshot lands there ("Save Image To : ..." in the log).
data="$out/storage/Android/data/sample/files"
mkdir -p "$data" "$out/storage/DCIM/Camera"
# Without a graphics device (--no-render) there is no picture to write.
frames=(--frames-out "$out/frames" --frame-every 30)
for arg in "$@"; do
  [ "$arg" = --no-render ] && frames=()
done
echo "== first start"
"$tvshell" run --content "$out/content" --data-root "$data" --frames 720 "${frames[@]}" "$@"

# The patch: the sample's sources with the patch's scripts laid over them, built, unpacked
# into the tree the game's files form, and archived.
cp -r "$root/content/sample" "$out/patch-src"
cp -r "$root/content/sample-patch/lua/." "$out/patch-src/lua/"
"$tvpack" build --src "$out/patch-src" --out "$out/patch-build" > /dev/null
"$tvpack" unpack --pack "$out/patch-build/data.tavrekosh" --out "$out/patch-files" > /dev/null
"$tvpack" patch --from "$out/patch-files" --out "$out/patch.zip"
echo "== second start, with a downloaded patch"
"$tvshell" run --content "$out/content" --data-root "$data" --frames 120 --patch "$out/patch.zip" "$@"
if [ ${#frames[@]} -gt 0 ]; then
  echo "== frames of the first start"
  ls -1 "$out"/frames/*.png
  echo "== screenshots in the gallery"
  ls -1 "$out"/storage/DCIM/Camera/*.png
fi
