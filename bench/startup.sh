#!/bin/sh
# Start-up of the program against an empty Qt Widgets window, on a private X server (Xvfb), pairs run in turn.
# Builds the two probed programs in the build folder first (TVL_BUILD_DIR, default build; use an optimized build
# for figures that mean something). ROUNDS sets the pairs per scenario (default 5).
#
#   bench/startup.sh
#   TVL_BUILD_DIR=build-release ROUNDS=9 bench/startup.sh
set -eu
cd "$(dirname "$0")/.."
build="${TVL_BUILD_DIR:-build}"
cmake --build "$build" --parallel 2 --target tarvolin_probed empty_window_probed

display=":$(( $$ % 200 + 300 ))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT INT TERM
sleep 1
DISPLAY="$display" python3 bench/startup.py --program "$build/bench/tarvolin_probed" \
    --empty "$build/bench/empty_window_probed" --rounds "${ROUNDS:-5}"
