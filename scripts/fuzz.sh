#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, the "fuzz" preset) and runs each for
# FUZZ_SECONDS (default 60), seeded from the shipped scenes, scenarios and
# settings and from the regression inputs. The growing corpus and anything
# found stay under build/fuzz/; a crash or hang found there belongs, once
# mended, in tests/fuzz/regressions/<reader>/ (see docs/fuzzing.md).
#   scripts/fuzz.sh [reader...]      readers: scene_loader scenario_reader settings_reader
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
jobs="${JOBS:-3}"
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(scene_loader scenario_reader settings_reader)

if ! command -v clang++-16 >/dev/null; then
  echo "fuzz: clang++-16 is not installed (scripts/install-deps.sh --fuzz installs it)" >&2
  exit 1
fi

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

seeds_of() {
  case "$1" in
    scene_loader) echo "content/scenes" ;;
    scenario_reader) echo "tests/scenarios" ;;
    settings_reader) echo "content" ;;
  esac
}

status=0
for reader in "${readers[@]}"; do
  work="build/fuzz/work/$reader"
  corpus="$work/corpus"
  mkdir -p "$corpus" "$work/seeds" "$work/artifacts"
  # libFuzzer reads seed folders flat: gather the seed files of nested folders.
  find "$(seeds_of "$reader")" -name '*.json' -type f -exec cp {} "$work/seeds/" \;
  echo "== $reader: ${seconds} s"
  if ! "build/fuzz/tests/fuzz/fuzz_$reader" "$corpus" "$work/seeds" "tests/fuzz/regressions/$reader" \
      -dict=tests/fuzz/json.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$work/artifacts/" -print_final_stats=1 2>"$work/log"; then
    status=1
    echo "$reader: found a problem; see $work/log and $work/artifacts/" >&2
  fi
  grep -E "^Done|^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/log" || true
done
exit "$status"
