#!/bin/sh
# Remakes src/startup_order.txt, the start-up link order, from callgrind runs of the probed program on a private
# X server (Xvfb). Needs valgrind; takes a few minutes. Builds the probed program in the build folder first
# (TVL_BUILD_DIR, default build).
#
#   bench/startup_order.sh
set -eu
cd "$(dirname "$0")/.."
build="${TVL_BUILD_DIR:-build}"
cmake --build "$build" --parallel 2 --target tarvolin_probed

display=":$(( $$ % 200 + 500 ))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT INT TERM
sleep 1
DISPLAY="$display" python3 bench/startup_order.py --program "$build/bench/tarvolin_probed" --out src/startup_order.txt
