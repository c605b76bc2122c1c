#!/usr/bin/env bash
# Pictures of the room, to look at after changing the items' art, sizes or places: one of every
# item placed in a child's order and then each tapped, and each category placed in full, at the
# window sizes of a 16:9 laptop, a 4:3 tablet, a 21:9 monitor, a 20:9 phone held sideways, a large
# 4:3 tablet and an upright phone. Builds the game (optimised) first. The scripts' checks of where
# items stand are for their own 16:9 window: at the other sizes they are left out.
#
# Usage: assets/tools/room_screenshots.sh [OUTDIR]   (default: /tmp/dollroom-room)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-/tmp/dollroom-room}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release --target dollroom -j 4 >/dev/null
run() { # FOLDER SIZE SCRIPT
    (cd "$out/$1" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$root/build/release/app/dollroom" --headless --assets "$root/assets" --size "$2" --fixed-step 0.05 \
        --script "$3" --log "$(basename "$3" .script).log") ||
        echo "$1: $(basename "$3"): a check failed (its log says which)" >&2
}
for size in 1280x720 1024x768 2560x1080 2400x1080 2732x2048; do
    mkdir -p "$out/$size"
    for script in room_every_item room_every_category; do
        grep -v '^expect inside' "$root/tests/scripts/game/$script.script" >"$out/$size/$script.script"
        run "$size" "$size" "$out/$size/$script.script"
    done
    ls "$out/$size"/*.png
done
# Upright, the room is dimmed under the hint to turn the device and takes no touch: the items are
# placed on a 4:3 screen, which is then turned upright for each picture.
mkdir -p "$out/720x1280"
for script in room_every_item room_every_category; do
    grep -v '^expect inside' "$root/tests/scripts/game/$script.script" |
        sed 's/^screenshot \(.*\)$/resize 720x1280\nframes 2\nscreenshot \1\nresize 1024x768\nframes 2/' \
            >"$out/720x1280/$script.script"
    run 720x1280 1024x768 "$out/720x1280/$script.script"
done
ls "$out/720x1280"/*.png
