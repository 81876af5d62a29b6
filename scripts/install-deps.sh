#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: it
# installs only what is missing. As root it installs; otherwise it prints the
# command to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 universal-ctags
  nlohmann-json3-dev libglm-dev libcli11-dev libsqlite3-dev
  libbullet-dev librecast-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The libFuzzer harnesses, which `make test` builds and replays too (the
  # game itself builds with g++); clang 15 or later for libstdc++'s
  # std::source_location.
  clang-16 libclang-rt-16-dev
  # haunted-play, the windowed client, and its tests on a virtual display
  libsdl2-dev libimgui-dev libstb-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth xdotool
)

# --web: also what the web build (make web) and its tests need: Debian's
# Emscripten, node (which runs the web build's tour), Chromium and the
# DevTools client the browser test drives it with. The libraries themselves
# are compiled from their Debian sources (scripts/fetch-web-sources.sh).
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten nodejs chromium python3-websocket dpkg-dev xz-utils tcl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}"
  echo "run: sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
