#!/usr/bin/env bash
# Start-up benchmark: builds the optimised game and bare_sdl (a bare SDL2 program: window,
# renderer, the sound device, one small SVG, present, quit), times both to their first presented
# frame and to their exit in turns on one display, with SDL's dummy sound driver and with the
# platform's, then walks through every scene and strip in a window with --stats.
# Usage: bench/startup.sh [PAIRS]   (default 9; uses $DISPLAY, else starts its own Xvfb)
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-9}
cmake --preset release >/dev/null
cmake --build --preset release --target dollroom bare_sdl startup_bench >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || tools/install-deps xvfb
  display=
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb"' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY=$display
fi

build/release/bench/startup_bench "$pairs" build/release/app/dollroom assets build/release/bench/bare_sdl
echo
echo "Every scene and strip in a 1280x720 window (tests/scripts/game/every_strip.script):"
build/release/app/dollroom --script tests/scripts/game/every_strip.script --stats 2>/dev/null | tail -n +2
