#!/usr/bin/env bash
# The headless tour of the web build (its tool compiled by Emscripten, run
# under node) prints what the native build's prints, line for line, and ends
# the same: one engine and game, two compilers and C++ libraries.
#   tour_matches_native.sh NATIVE_HAUNTED WEB_HAUNTED_JS
# Exit 77 (skipped) when the web build is not there: `make web` builds it and
# `make test` builds it first.
set -uo pipefail
native=$1
web=$2
if [ ! -f "$web" ]; then
  echo "no web build at $web (make web)"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" --prefs :memory: tour >"$out/native.txt" 2>"$out/native.err"
native_status=$?
# node 20 has fetch, with which Emscripten 3.1.6 would fetch the .wasm rather than read it.
node --no-experimental-fetch "$web" --prefs :memory: tour >"$out/web.txt" 2>"$out/web.err"
web_status=$?
if [ "$native_status" -ne "$web_status" ]; then
  echo "exit status: native $native_status, web $web_status"
  cat "$out/web.err"
  exit 1
fi
if ! diff -u --label native "$out/native.txt" --label web "$out/web.txt"; then
  exit 1
fi
echo "$(wc -l <"$out/native.txt") lines alike, both ended with status $native_status"
