#!/usr/bin/env bash
# Installs every Debian package kxhunt needs to build, test and run. Idempotent and non-interactive.
# --web adds what the web build and its browser test need (scripts/web.sh passes it).
set -euo pipefail
WEB=0
[ "${1:-}" = "--web" ] && WEB=1

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev
  libstb-dev nlohmann-json3-dev libcpp-httplib-dev libtinygltf-dev
  fonts-dejavu-core
  xvfb xauth
  clang libclang-rt-14-dev
)

# The web build: Emscripten, the tools that unpack and prepare the libraries' source packages
# (SQLite's amalgamation is made by a Tcl script), a headless Chromium, and Node for the test
# (any Node of 18 or later serves; Debian's comes with its npm).
if [ "$WEB" = 1 ]; then
  PACKAGES+=(emscripten dpkg-dev tcl chromium fonts-dejavu-core)
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup: all packages present"
