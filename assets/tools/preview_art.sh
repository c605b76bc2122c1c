#!/usr/bin/env bash
# Rasterises every SVG under assets/art with SDL2_image, the loader the game
# uses, and writes one PNG per file plus an overview sheet. Fails if any SVG
# does not load or comes out empty.
#
# Requires (Debian packages): gcc, pkg-config, libsdl2-dev, libsdl2-image-dev;
# librsvg2-bin for the overview sheet (optional).
#
# Usage: assets/tools/preview_art.sh [OUTDIR]   (default: /tmp/dollroom-art-preview)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
art="$here/../art"
out="${1:-/tmp/dollroom-art-preview}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

bin="$(mktemp -d)"
trap 'rm -rf "$bin"' EXIT
cc -O2 -Wall "$here/svg_check.c" $(pkg-config --cflags --libs sdl2 SDL2_image) -o "$bin/svg_check"

cd "$art"
mapfile -t svgs < <(find . -name '*.svg' | sed 's|^\./||' | sort)
"$bin/svg_check" "$out" "${svgs[@]}"

if command -v rsvg-convert >/dev/null; then
    # lay the PNGs out in rows, each at half size, on a neutral backdrop
    W=2600; x=10; y=10; rowh=0; body=""
    for f in "${svgs[@]}"; do
        read -r w h < <(sed -nE 's/.*viewBox="0 0 ([0-9.]+) ([0-9.]+)".*/\1 \2/p' "$f" | head -1)
        w=$(( ${w%.*} / 2 )); h=$(( ${h%.*} / 2 ))
        if (( x + w > W )); then x=10; y=$((y + rowh + 10)); rowh=0; fi
        png="$out/$(dirname "$f")_$(basename "$f" .svg).png"
        body+="<image x='$x' y='$y' width='$w' height='$h' href='$(basename "$png")'/>"
        x=$((x + w + 10)); (( h > rowh )) && rowh=$h
    done
    H=$((y + rowh + 10))
    printf "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d'><rect width='%d' height='%d' fill='#e8e0d8'/>%s</svg>\n" \
        "$W" "$H" "$W" "$H" "$body" > "$out/sheet.svg"
    rsvg-convert "$out/sheet.svg" -o "$out/sheet.png"  # rsvg reads images only beside the sheet
    echo "overview: $out/sheet.png"
fi
