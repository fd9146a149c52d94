#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere, and runs the installed
# tools from there without naming any data directory: tvpack must pack the binding layer's
# scripts and tvshell must boot with its built-in resources, both found beside themselves.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/first" > /dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved

fail() {
    echo "install test: $*" >&2
    exit 1
}

"$prefix/bin/tvpack" --help | grep -qF "(default: $prefix/share/tavrekosh/lua)" ||
    fail "tvpack does not default to its installed scripts"
"$prefix/bin/tvshell" --help | grep -qF "(default: $prefix/share/tavrekosh/resources)" ||
    fail "tvshell does not default to its installed resources"
[ -f "$prefix/share/tavrekosh/resources/PanelLoading.json" ] || fail "built-in resources not installed"
[ -f "$prefix/share/tavrekosh/resources/Fonts/wqy-microhei.ttc" ] || fail "built-in font not installed"
[ ! -e "$prefix/share/tavrekosh/resources/CMakeFiles" ] || fail "build files installed as resources"
[ -f "$prefix/share/doc/tavrekosh/lua-api.md" ] || fail "docs not installed"
[ -f "$prefix/share/doc/tavrekosh/lua-annotations/tavrekosh.lua" ] || fail "annotations not installed"

"$prefix/bin/tvpack" build --src "$source/content/sample" --out "$work/content" > "$work/pack.log" ||
    fail "tvpack build failed: $(cat "$work/pack.log")"
grep -q "binding scripts" "$work/pack.log" || fail "no binding scripts packed: $(cat "$work/pack.log")"
"$prefix/bin/tvshell" run --content "$work/content" --data-root "$work/data" --frames 60 > "$work/run.log" 2>&1 ||
    fail "tvshell run failed: $(cat "$work/run.log")"
grep -q "GameMain.main" "$work/run.log" || fail "the game did not start: $(cat "$work/run.log")"
if grep -q "^E:" "$work/run.log"; then
    fail "errors while running: $(grep "^E:" "$work/run.log")"
fi
echo "install test: installed tools ran from $prefix"
