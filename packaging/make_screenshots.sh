#!/usr/bin/env bash
# The store pictures the metainfo file lists: the menu, the doll selection and a decorated room at
# 1280x720, played by screenshots.script on the optimised build, then cut to 255 colours (flat art
# keeps its look at a third of the size). Run it after changing the art, and commit the pictures.
# Needs ImageMagick (apt-get install imagemagick).
#
# Usage: packaging/make_screenshots.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target dollroom -j 4 >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$root/build/release/app/dollroom" \
    --headless --size 1280x720 --script "$root/packaging/screenshots.script")
for shot in main dolls room; do
    convert "$work/$shot.png" -strip -dither None -colors 255 \
        "PNG8:$root/packaging/screenshots/$shot.png"
    echo "packaging/screenshots/$shot.png"
done
