#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: when all
# packages are present it returns without touching apt.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libluajit-5.1-dev luajit lua-lpeg-dev lua-socket-dev lua-cjson-dev
  libprotobuf-dev libprotoc-dev protobuf-compiler
  libzip-dev zlib1g-dev nlohmann-json3-dev libssl-dev libasio-dev libglm-dev
  libstb-dev libpng-dev libcurl4-openssl-dev libsdl2-dev
  libfreetype-dev fonts-wqy-microhei libtinygltf-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  python3 tar
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
