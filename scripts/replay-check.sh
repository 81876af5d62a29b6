#!/usr/bin/env bash
# Replays every recording of tests/recordings/ with the haunted tool given as
# the command that starts it (a binary, or a launcher and its script), and
# fails unless each replays with equal states at every checkpoint: the same
# check for every build (g++, clang, the sanitizers, WebAssembly under node).
#   scripts/replay-check.sh build/release/haunted
#   scripts/replay-check.sh node build/web/haunted.js
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "replay-check: give the command that runs haunted (scripts/replay-check.sh build/release/haunted)" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
recordings=("$root"/tests/recordings/*.hrec)
if [ ${#recordings[@]} -lt 2 ]; then
  echo "replay-check: expected the recordings of tests/recordings/ (make recordings writes them)" >&2
  exit 2
fi
status=0
for recording in "${recordings[@]}"; do
  "$@" --content "$root/content" --prefs :memory: replay "$recording" || status=1
done
exit "$status"
