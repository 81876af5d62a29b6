#!/usr/bin/env bash
# The recordings of tests/recordings/ replay with equal states in the web
# build's tool under node, as they do in the g++ and clang builds.
#   replay_recordings.sh WEB_HAUNTED_JS
# Exit 77 (skipped) when the web build is not there: `make test` builds it first.
set -uo pipefail
web=$1
if [ ! -f "$web" ]; then
  echo "no web build at $web (make web)"
  exit 77
fi
# node 20 has fetch, with which Emscripten 3.1.6 would fetch the .wasm rather than read it.
exec bash "$(dirname "$0")/../../scripts/replay-check.sh" node --no-experimental-fetch "$web"
