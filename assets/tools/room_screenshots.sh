#!/usr/bin/env bash
# Pictures of the room with one of every item at its starting place, at the window sizes of a
# 16:9 laptop, a 4:3 tablet and a 21:9 monitor, to look at after changing the items' art, sizes
# or places. Builds the game (optimised) first.
#
# Usage: assets/tools/room_screenshots.sh [OUTDIR]   (default: /tmp/dollroom-room)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-/tmp/dollroom-room}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release --target dollroom -j 6 >/dev/null
for size in 1280x720 1024x768 2560x1080; do
    (cd "$out" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$root/build/release/app/dollroom" --headless --assets "$root/assets" --size "$size" --fixed-step 0.05 \
        --script "$root/tests/scripts/game/room_every_item.script" --log "room_$size.log")
    mv "$out/room.png" "$out/room_$size.png"
    echo "$out/room_$size.png"
done
