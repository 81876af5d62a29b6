#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, the "fuzz" preset) and runs each for
# FUZZ_SECONDS (default 60), seeded from the shipped scenes, scenarios,
# settings, navigation meshes and animator controllers and from the regression
# inputs. The growing corpus and anything found stay under build/fuzz/; a
# crash or hang found there belongs, once mended, in
# tests/fuzz/regressions/<reader>/ (see docs/fuzzing.md).
#   scripts/fuzz.sh [reader...]      readers: scene_loader scenario_reader settings_reader
#                                             navmesh_reader animator_controller_reader recording_reader
#   scripts/fuzz.sh --ci             what `make test` runs: build, replay every regression
#                                    input, then FUZZ_CI_RUNS (default 5000) new inputs per
#                                    reader from a fixed seed, so a run's outcome depends on
#                                    the code alone, never on chance or on the machine's speed
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
ci_runs="${FUZZ_CI_RUNS:-5000}"
jobs="${JOBS:-3}"
all_readers=(scene_loader scenario_reader settings_reader navmesh_reader animator_controller_reader recording_reader)
ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
fi
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=("${all_readers[@]}")

if ! command -v clang++-16 >/dev/null; then
  echo "fuzz: clang++-16 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The folder of a reader's seeds and the name of its files.
seeds_of() {
  case "$1" in
    scene_loader) echo "content/scenes *.json" ;;
    scenario_reader) echo "tests/scenarios *.json" ;;
    settings_reader) echo "content *.json" ;;
    navmesh_reader) echo "content/scenes *.navmesh" ;;
    animator_controller_reader) echo "content/animators *.json" ;;
    recording_reader) echo "tests/recordings *.hrec" ;;
    *) return 1 ;;
  esac
}
for reader in "${readers[@]}"; do
  seeds_of "$reader" >/dev/null || { echo "fuzz: no reader '$reader' (readers: ${all_readers[*]})" >&2; exit 2; }
done

cd "$root"
if [ "$ci" = 1 ]; then
  # Progress lines, as the other builds of `make test` show them.
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
else
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" >/dev/null
fi

# The fixed run makes the same inputs every time only at the same addresses
# (libFuzzer learns from the values the code compares, pointers among them)
# and without reloading its corpus folder once a second (-reload=0). Where
# address randomisation cannot be switched off (a container's seccomp rules),
# the seed and the count still fix most of the run.
same_addresses=()
if [ "$ci" = 1 ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  same_addresses=(setarch "$(uname -m)" -R)
fi

status=0
for reader in "${readers[@]}"; do
  harness="build/fuzz/tests/fuzz/fuzz_$reader"
  regressions="tests/fuzz/regressions/$reader"
  work="build/fuzz/work/$reader"
  [ "$ci" = 0 ] || work="build/fuzz/ci/$reader"
  # The seeds afresh; a fixed run also starts from an empty corpus, so it is the same every time.
  rm -rf "$work/seeds"
  [ "$ci" = 0 ] || rm -rf "$work"
  corpus="$work/corpus"
  mkdir -p "$corpus" "$work/seeds" "$work/artifacts"
  # libFuzzer reads seed folders flat: gather the seed files of nested folders.
  read -r folder pattern <<<"$(seeds_of "$reader")"
  find "$folder" -name "$pattern" -type f -exec cp {} "$work/seeds/" \;
  # The navigation mesh and the recording are binary: JSON's syntax would only get in the way.
  dict=(-dict=tests/fuzz/json.dict)
  [ "$reader" != navmesh_reader ] && [ "$reader" != recording_reader ] || dict=()
  options=("${dict[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$work/artifacts/"
           -print_final_stats=1)

  if [ "$ci" = 1 ]; then
    # Each regression input once, then the fixed run of new ones.
    if ! "$harness" "${options[@]}" "$regressions"/* >"$work/log" 2>&1 ||
       ! "${same_addresses[@]}" "$harness" "${options[@]}" -seed=1 -runs="$ci_runs" -reload=0 \
         "$corpus" "$work/seeds" "$regressions" \
         >>"$work/log" 2>&1; then
      status=1
      echo "fuzz $reader: found a problem; see $work/log and $work/artifacts/" >&2
      continue
    fi
    echo "fuzz $reader: $(find "$regressions" -type f | wc -l) regression inputs replayed, $ci_runs new inputs (seed 1) read"
    continue
  fi

  echo "== $reader: ${seconds} s"
  if ! "$harness" "$corpus" "$work/seeds" "$regressions" "${options[@]}" -max_total_time="$seconds" \
      2>"$work/log"; then
    status=1
    echo "$reader: found a problem; see $work/log and $work/artifacts/" >&2
  fi
  grep -E "^Done|^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/log" || true
done
exit "$status"
