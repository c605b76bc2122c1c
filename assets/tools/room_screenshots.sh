#!/usr/bin/env bash
# Pictures of the room, to look at after changing the items' art, sizes or places: one of every
# item at its starting place, and each category placed in full, at the window sizes of a 16:9
# laptop, a 4:3 tablet, a 21:9 monitor and an upright phone. Builds the game (optimised) first.
#
# Usage: assets/tools/room_screenshots.sh [OUTDIR]   (default: /tmp/dollroom-room)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-/tmp/dollroom-room}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release --target dollroom -j 6 >/dev/null
for size in 1280x720 1024x768 2560x1080 720x1280; do
    mkdir -p "$out/$size"
    for script in room_every_item room_every_category; do
        (cd "$out/$size" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
            "$root/build/release/app/dollroom" --headless --assets "$root/assets" --size "$size" --fixed-step 0.05 \
            --script "$root/tests/scripts/game/$script.script" --log "$script.log")
    done
    ls "$out/$size"/*.png
done
