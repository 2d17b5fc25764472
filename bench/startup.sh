#!/bin/sh
# Start-up of the program against an empty Qt Widgets window, and a plain window with the texts of the program's first
# frames, on a private X server (Xvfb), run in turn. Builds the probed programs in the build folder first
# (TVL_BUILD_DIR, default build; use an optimized build for figures that mean something). ROUNDS sets the rounds per
# scenario (default 5).
#
#   bench/startup.sh
#   TVL_BUILD_DIR=build-release ROUNDS=9 bench/startup.sh
set -eu
cd "$(dirname "$0")/.."
build="${TVL_BUILD_DIR:-build}"
cmake --build "$build" --parallel 2 --target tarvolin_probed empty_window_probed text_window_probed

# Xvfb picks a display number no other server holds and writes it once it takes clients, so two runs side by side
# never share (or lose) one.
number="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$number"' EXIT INT TERM
tries=0
while [ ! -s "$number" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
display=":$(head -n 1 "$number")"
DISPLAY="$display" python3 bench/startup.py --program "$build/bench/tarvolin_probed" \
    --empty "$build/bench/empty_window_probed" --text "$build/bench/text_window_probed" --rounds "${ROUNDS:-5}"
