#!/usr/bin/env bash
# Runs a window test on a virtual X display with Mesa's software GL, SDL's
# dummy audio driver and two llvmpipe threads (fewer threads run faster on a
# shared machine). A missing Xvfb or a display that cannot start fails the
# test, saying why: it never passes without having run.
set -uo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window test cannot run: xvfb-run is not installed (scripts/install-deps.sh installs xvfb and xauth)" >&2
  exit 1
fi
if ! command -v xauth >/dev/null 2>&1; then
  echo "window test cannot run: xauth is not installed, which xvfb-run needs (scripts/install-deps.sh)" >&2
  exit 1
fi
export LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
xvfb-run -a -e "$errors" -s "-screen 0 1280x720x24 -nolisten tcp" "$@"
status=$?
if [ $status -ne 0 ] && grep -qi "xvfb failed\|cannot open\|Fatal server error" "$errors"; then
  echo "window test cannot run: Xvfb did not start:" >&2
  cat "$errors" >&2
fi
exit $status
