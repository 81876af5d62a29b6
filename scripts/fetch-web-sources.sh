#!/usr/bin/env bash
# Fetches the Debian sources of the libraries the web build compiles itself
# (Emscripten cannot link the machine's own .a files) into a cache folder, and
# makes SQLite's amalgamation there. Idempotent: what is already in the cache
# is kept, so a second `make web` fetches nothing.
#   scripts/fetch-web-sources.sh [CACHE]   (default build/web-deps)
set -euo pipefail

cache=${1:-build/web-deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
packages=(bullet recastnavigation sqlite3 imgui)

# The machines carry only binary archive lines: a source line of the same
# archives lets apt-get fetch the sources.
ensure_source_lines() {
  if apt-get source --print-uris bullet >/dev/null 2>&1; then return; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "fetch-web-sources: no deb-src line for the Debian archive; as root this script adds one" >&2
    exit 1
  fi
  local list=/etc/apt/sources.list.d/debian.sources
  sed -e 's/^Types: deb$/Types: deb-src/' "$list" >/etc/apt/sources.list.d/haunted-web-src.sources
  apt-get update -qq
}

source_dir() { find "$cache" -maxdepth 1 -type d -name "$1-*" | sort | tail -n1; }

need_fetch=()
for p in "${packages[@]}"; do
  [ -n "$(source_dir "$p")" ] || need_fetch+=("$p")
done
if [ ${#need_fetch[@]} -gt 0 ]; then
  ensure_source_lines
  (cd "$cache" && apt-get source -qq --download-only "${need_fetch[@]}" >/dev/null &&
    for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null 2>&1 || true; done)
fi

sqlite=$(source_dir sqlite3)
if [ ! -f "$sqlite/sqlite3.c" ]; then
  (cd "$sqlite" && ./configure --quiet >/dev/null && make -s sqlite3.c >/dev/null)
fi

# One file the web build's CMake reads: where each library's sources are.
{
  echo "set(HAUNTED_WEB_BULLET_SRC \"$(source_dir bullet)/src\")"
  echo "set(HAUNTED_WEB_RECAST_SRC \"$(source_dir recastnavigation)\")"
  echo "set(HAUNTED_WEB_SQLITE_SRC \"$sqlite\")"
  echo "set(HAUNTED_WEB_IMGUI_SRC \"$(source_dir imgui)\")"
} >"$cache/sources.cmake.new"
cmp -s "$cache/sources.cmake.new" "$cache/sources.cmake" 2>/dev/null && rm "$cache/sources.cmake.new" ||
  mv "$cache/sources.cmake.new" "$cache/sources.cmake"
