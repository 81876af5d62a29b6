#!/usr/bin/env bash
# The long monkey soak: SOAK_SECONDS of game time (default an hour) on every
# level and every front-end scene, JOBS at a time, in the optimised build;
# run i plays seed SOAK_SEED + i, so that no two play the same hands.
# Each run prints its figures (frames, wall time, resident size at the start,
# after warming up and at the end); the last line says how many found something.
set -u
cd "$(dirname "$0")/.."
haunted=build/release/haunted
seconds=${SOAK_SECONDS:-3600}
seed=${SOAK_SEED:-1}
jobs=${JOBS:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

runs=()
for level in 0 1 2 3 4 5 6 7 8 9; do runs+=("--level $level"); done
for scene in Splash MainMenu LevelSelection; do runs+=("--scene $scene"); done

started=$(date +%s)
for i in "${!runs[@]}"; do echo "$i ${runs[$i]}"; done |
  xargs -P "$jobs" -L 1 bash -c 'i=$0; "'"$haunted"'" monkey "$@" --seconds '"$seconds"' --seed $(('"$seed"' + i)) \
      >"'"$out"'/$i.txt" 2>&1; echo $? >"'"$out"'/$i.rc"'
failed=0
for i in "${!runs[@]}"; do
  cat "$out/$i.txt"
  [ "$(cat "$out/$i.rc")" = 0 ] || failed=$((failed + 1))
done
echo "soak: ${#runs[@]} runs of ${seconds} s of game time, seeds from ${seed}, ${jobs} at a time, $(($(date +%s) - started)) s wall; ${failed} found something"
[ "$failed" = 0 ]
