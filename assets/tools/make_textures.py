#!/usr/bin/env python3
"""Writes the patterned wallpapers and floors that are drawn from a repeating motif, and their
swatch buttons, into assets/art/items/room_texture/ and assets/art/items/floor_texture/.

    assets/tools/make_textures.py

A wallpaper is 2400 x 650 and a floor 2400 x 350 (100 px a world unit). A swatch is the same
pattern at 0.32 of its size inside the tile frame that every swatch shares; motifs that would
cross the frame's edge are left out of it. The room's own wall and floor keep their hand-drawn
pictures in art/playing/; only their swatches are made here.
"""

from pathlib import Path

ART = Path(__file__).resolve().parent.parent / "art" / "items"
INK = "#5b2a55"
SWATCH = 94          # the pattern square inside a swatch's frame
SWATCH_SCALE = 0.32
HEART = ("M0,28 C-18,14 -36,0 -36,-14 C-36,-28 -24,-36 -14,-36 C-6,-36 -2,-31 0,-26 "
         "C2,-31 6,-36 14,-36 C24,-36 36,-28 36,-14 C36,0 18,14 0,28 Z")


def f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


class Canvas:
    """Shapes of one pattern over a w x h area; `inside` keeps only motifs that fit."""

    def __init__(self, w, h, s, clip):
        self.w, self.h, self.s, self.clip = w, h, s, clip
        self.parts = []

    def fits(self, x, y, r):
        return not self.clip or (x - r >= 0 and y - r >= 0 and x + r <= self.w and y + r <= self.h)

    def add(self, text):
        self.parts.append(text)


def zigzag(c):
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#fff6e0"/>')
    step, amp, tooth = 110 * c.s, 18 * c.s, 60 * c.s
    colours = ["#ffd0a3", "#bff0d9", "#ffc8e2"]
    y, k = 55 * c.s, 0
    while y + amp < c.h:
        pts, x, up = [], 0.0, True
        while x <= c.w + tooth:
            pts.append(f"{f(min(x, c.w))},{f(y - amp if up else y + amp)}")
            x, up = x + tooth, not up
        c.add(f'<polyline points="{" ".join(pts)}" fill="none" stroke="{colours[k % 3]}" '
              f'stroke-width="{f(16 * c.s)}" stroke-linejoin="round" stroke-linecap="round"/>')
        y, k = y + step, k + 1


def flower(c, x, y, r, petal, middle):
    d = r * 0.62
    petals = "".join(f'<circle cx="{f(x + dx * d)}" cy="{f(y + dy * d)}" r="{f(r * 0.45)}"/>'
                     for dx, dy in [(0, -1), (0.95, -0.31), (0.59, 0.81), (-0.59, 0.81),
                                    (-0.95, -0.31)])
    c.add(f'<g fill="{petal}">{petals}</g>'
          f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r * 0.36)}" fill="{middle}"/>')


def flowers(c):
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#eafaf2"/>')
    gap, r = 150 * c.s, 30 * c.s
    row = 0
    y = 75 * c.s
    while y < c.h + r:
        x = (75 if row % 2 == 0 else 150) * c.s
        while x < c.w + r:
            if c.fits(x, y, r):
                colour = "#ffc8e2" if (row + int(x / gap)) % 2 == 0 else "#d9c6fb"
                flower(c, x, y, r, colour, "#ffe680")
            x += gap
        y, row = y + gap * 0.87, row + 1


def bubbles(c):
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#eaf4ff"/>')
    sizes = [34, 20, 26, 14, 30, 18]
    gap = 120 * c.s
    k, row, y = 0, 0, 60 * c.s
    while y < c.h + 40 * c.s:
        x = (60 if row % 2 == 0 else 120) * c.s
        while x < c.w + 40 * c.s:
            r = sizes[k % len(sizes)] * c.s
            cx, cy = x + (k % 3 - 1) * 14 * c.s, y + (k % 2) * 10 * c.s
            if c.fits(cx, cy, r + 3 * c.s):
                c.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="#ffffff" '
                      f'stroke="#bfe0fb" stroke-width="{f(6 * c.s)}"/>'
                      f'<circle cx="{f(cx - r * 0.35)}" cy="{f(cy - r * 0.35)}" r="{f(r * 0.2)}" '
                      f'fill="#bfe0fb"/>')
            x, k = x + gap, k + 1
        y, row = y + gap * 0.8, row + 1


def lemon_tiles(c):
    side = 100 * c.s
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#fff1b0"/>')
    y, row = 0.0, 0
    while y < c.h:
        x, col = 0.0, 0
        while x < c.w:
            if (row + col) % 2 == 0:
                c.add(f'<rect x="{f(x)}" y="{f(y)}" width="{f(min(side, c.w - x))}" '
                      f'height="{f(min(side, c.h - y))}" fill="#ffe27a"/>')
            x, col = x + side, col + 1
        y, row = y + side, row + 1
    lines = []
    k = side
    while k < max(c.w, c.h):
        if k < c.w:
            lines.append(f'<line x1="{f(k)}" y1="0" x2="{f(k)}" y2="{f(c.h)}"/>')
        if k < c.h:
            lines.append(f'<line x1="0" y1="{f(k)}" x2="{f(c.w)}" y2="{f(k)}"/>')
        k += side
    c.add(f'<g stroke="#ffffff" stroke-width="{f(6 * c.s)}">{"".join(lines)}</g>')


def terracotta(c):
    row_h, brick = 70 * c.s, 160 * c.s
    shades = ["#ffc2a1", "#ffb48f", "#ffcbb0"]
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#f3a383"/>')
    y, row = 0.0, 0
    while y < c.h:
        x = -brick / 2 if row % 2 else 0.0
        k = 0
        while x < c.w:
            x0, x1 = max(x, 0), min(x + brick, c.w)
            gap = 5 * c.s
            c.add(f'<rect x="{f(x0 + gap)}" y="{f(y + gap)}" width="{f(max(x1 - x0 - 2 * gap, 0))}" '
                  f'height="{f(min(row_h, c.h - y) - 2 * gap)}" rx="{f(8 * c.s)}" '
                  f'fill="{shades[(row + k) % 3]}"/>')
            x, k = x + brick, k + 1
        y, row = y + row_h, row + 1


def sky_carpet(c):
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#cfe6ff"/>')
    gap = 200 * c.s
    row, y = 0, 55 * c.s
    while y < c.h + 30 * c.s:
        x = (70 if row % 2 == 0 else 170) * c.s
        while x < c.w + 60 * c.s:
            if c.fits(x, y, 44 * c.s):
                c.add(f'<g fill="#ffffff"><circle cx="{f(x - 22 * c.s)}" cy="{f(y + 6 * c.s)}" '
                      f'r="{f(16 * c.s)}"/><circle cx="{f(x)}" cy="{f(y - 6 * c.s)}" '
                      f'r="{f(22 * c.s)}"/><circle cx="{f(x + 24 * c.s)}" cy="{f(y + 6 * c.s)}" '
                      f'r="{f(16 * c.s)}"/><rect x="{f(x - 30 * c.s)}" y="{f(y + 4 * c.s)}" '
                      f'width="{f(56 * c.s)}" height="{f(18 * c.s)}" rx="{f(9 * c.s)}"/></g>')
            x += gap
        y, row = y + gap * 0.5, row + 1


def lilac_stripes(c):
    """The room's own wallpaper (art/playing/wall.svg), for its swatch."""
    c.add(f'<rect width="{f(c.w)}" height="{f(c.h)}" fill="#faeaff"/>')
    x = 40 * c.s
    while x < c.w:
        c.add(f'<rect x="{f(x)}" y="0" width="{f(min(80 * c.s, c.w - x))}" height="{f(c.h)}" '
              f'fill="#f5defc"/>')
        x += 160 * c.s
    c.add(f'<path transform="translate({f(c.w * 0.3)},{f(c.h * 0.3)}) scale({f(0.32 * c.s * 2.2)})"'
          f' d="{HEART}" fill="#ffc6e0"/>')
    r = 9 * c.s * 2.2
    flower(c, c.w * 0.7, c.h * 0.72, r * 1.6, "#d9f5ea", "#fff0b3")


def wood_planks(c):
    """The room's own floor (art/playing/floor.svg), for its swatch."""
    rows = ["#f6c894", "#f2c08a", "#f6c894", "#f0bc84", "#f4c48e"]
    h = 70 * c.s * 1.4
    y, k = 0.0, 0
    while y < c.h:
        c.add(f'<rect x="0" y="{f(y)}" width="{f(c.w)}" height="{f(min(h, c.h - y))}" '
              f'fill="{rows[k % 5]}"/>')
        y, k = y + h, k + 1
    lines = []
    y = h
    while y < c.h:
        lines.append(f'<line x1="0" y1="{f(y)}" x2="{f(c.w)}" y2="{f(y)}"/>')
        y += h
    y, k = 0.0, 0
    while y < c.h:
        jx = c.w * (0.3 if k % 2 == 0 else 0.72)
        lines.append(f'<line x1="{f(jx)}" y1="{f(y + 4 * c.s)}" x2="{f(jx)}" '
                     f'y2="{f(min(y + h, c.h) - 4 * c.s)}"/>')
        y, k = y + h, k + 1
    c.add(f'<g stroke="#c98f62" stroke-width="{f(4 * c.s * 1.4)}" stroke-linecap="round">'
          f'{"".join(lines)}</g>')


def full(pattern, w, h):
    c = Canvas(w, h, 1.0, clip=False)
    pattern(c)
    body = "\n  ".join(c.parts)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" '
            f'height="{h}">\n  {body}\n</svg>\n')


def swatch(pattern, accent):
    c = Canvas(SWATCH, SWATCH, SWATCH_SCALE, clip=True)
    pattern(c)
    body = "\n  ".join(c.parts)
    line = f'stroke="{INK}" stroke-width="5" stroke-linejoin="round" stroke-linecap="round"'
    return f'''<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 130 130" width="130" height="130">
  <rect x="6" y="10" width="118" height="118" rx="20" fill="{accent}" {line}/>
  <rect x="6" y="4" width="118" height="118" rx="20" fill="#ffffff"/>
  <g transform="translate(18,16)">
  {body}
  </g>
  <rect x="12" y="10" width="106" height="106" rx="14" fill="none" stroke="#ffffff" stroke-width="12"/>
  <rect x="18" y="16" width="94" height="94" fill="none" stroke="{INK}" stroke-width="4"/>
  <rect x="6" y="4" width="118" height="118" rx="20" fill="none" {line}/>
  <path d="M14,44 C14,24 20,12 36,10" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" opacity="0.7"/>
</svg>
'''


# folder, file stem, pattern, accent of the swatch frame, full picture size (None: swatch only)
TEXTURES = [
    ("room_texture", "zigzag", zigzag, "#ffb46b", (2400, 650)),
    ("room_texture", "flowers", flowers, "#ff8fc0", (2400, 650)),
    ("room_texture", "bubbles", bubbles, "#7cc6f5", (2400, 650)),
    ("room_texture", "lilac", lilac_stripes, "#c39af5", None),
    ("floor_texture", "lemon_tiles", lemon_tiles, "#ffd84d", (2400, 350)),
    ("floor_texture", "terracotta", terracotta, "#f3a383", (2400, 350)),
    ("floor_texture", "sky_carpet", sky_carpet, "#7cc6f5", (2400, 350)),
    ("floor_texture", "wood", wood_planks, "#c98f62", None),
]


def main():
    for folder, stem, pattern, accent, size in TEXTURES:
        if size:
            (ART / folder / f"{stem}.svg").write_text(full(pattern, *size), encoding="utf-8")
        (ART / folder / f"swatch_{stem}.svg").write_text(swatch(pattern, accent),
                                                         encoding="utf-8")


if __name__ == "__main__":
    main()
