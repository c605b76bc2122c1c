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
run() { # FOLDER SIZE SCRIPT
    (cd "$out/$1" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$root/build/release/app/dollroom" --headless --assets "$root/assets" --size "$2" --fixed-step 0.05 \
        --script "$3" --log "$(basename "$3" .script).log")
}
for size in 1280x720 1024x768 2560x1080; do
    mkdir -p "$out/$size"
    for script in room_every_item room_every_category; do
        run "$size" "$size" "$root/tests/scripts/game/$script.script"
    done
    ls "$out/$size"/*.png
done
# Upright, the room is dimmed under the hint to turn the device and takes no touch: the items are
# placed on a 4:3 screen, which is then turned upright for each picture.
mkdir -p "$out/720x1280"
for script in room_every_item room_every_category; do
    sed 's/^screenshot \(.*\)$/resize 720x1280\nframes 2\nscreenshot \1\nresize 1024x768\nframes 2/' \
        "$root/tests/scripts/game/$script.script" >"$out/720x1280/$script.script"
    run 720x1280 1024x768 "$out/720x1280/$script.script"
done
ls "$out/720x1280"/*.png
