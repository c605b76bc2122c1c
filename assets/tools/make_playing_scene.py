#!/usr/bin/env python3
"""Writes the playing scene, the sprite collections of its items and dolls, the pictures of the
small things on their shelves, and the scripts that walk through every item, from the tables
below.

    assets/tools/make_playing_scene.py           # writes the files
    assets/tools/make_playing_scene.py --check   # exits 1 if the committed files differ

The tables say what a designer decides: the items of each category (picture, size in world
units, starting place, whether it sits on a shelf, whether a dragged copy hops back), the
wallpapers and floors, the cap of each spawner. Everything else (templates, spawners, strips of
item buttons, arrows) is built from them by the functions below, one function per kind of
object, so a new component for every item template goes into `item_template_components` and a
new object of the scene into `scene`.

The categories themselves (their order, the names the scene data uses for their strips, arrows
and handlers, the page distances of the rows) are the game's table, game/categories.json, which
the build also turns into a C++ header.
The output is plain scene data: the game reads only the JSON and SVG files, never this script.
"""

import json
import re
import sys
from dataclasses import dataclass
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent
SCENE_FILE = ASSETS / "scenes" / "playing_scene.json"
ITEMS_FILE = ASSETS / "sprites" / "items.json"
DOLLS_FILE = ASSETS / "sprites" / "dolls.json"
EVERY_ITEM_SCRIPT = ASSETS.parent / "tests" / "scripts" / "game" / "room_every_item.script"
ROOM_WALK_SCRIPT = ASSETS.parent / "tests" / "scripts" / "game" / "room_walk.script"
EVERY_CATEGORY_SCRIPT = ASSETS.parent / "tests" / "scripts" / "game" / "room_every_category.script"
ITEMS_COLLECTION = "sprites/items.json"


@dataclass
class Item:
    """A thing the player places: one template in the room, one button on its strip.

    Its size keeps the proportions of its picture: the table gives the height `h` or the width
    `w` in world units and the other follows from the SVG's viewBox. `at` is where it starts:
    the x of its centre and the y of its bottom edge (its feet, or the lower edge of something
    hung on the wall). Every item stands on its own, whatever else is in the room: on the floor,
    hung on the wall, or, for a small thing, on a little wall shelf drawn with it (`shelf`), its
    bottom on the shelf's top: the two are one picture, made here from the thing's and the
    shelf's."""
    name: str                 # object name of the template, e.g. "Fruit Bowl"
    h: float = None
    w: float = None
    at: tuple = None          # (x, bottom y)
    shelf: bool = False       # sits on a shelf of its own, which hangs on the wall
    # A dragged item hops back to where it was picked up. Only where that reads as play: a child
    # moves a thing to put it somewhere, and one that jumps back away from her finger undoes what
    # she did. No item hops back today; the teddy bear and the rubber duck did, and they are the
    # very things she wants to put somewhere (the bear in the bed, the duck in the bath).
    returns: bool = False
    flat: bool = False        # lies on the floor (a rug): drawn under what stands on it
    hangs: bool = False       # hangs on the wall (or from the ceiling): drawn under what stands
    folder: str = ""          # filled in from the category
    size: tuple = None        # filled in: width, height
    centre: tuple = None      # filled in: x, y of the template

    @property
    def sprite(self):
        return re.sub(r"\W+", "_", self.name.lower())

    @property
    def layer(self):
        """What it is decides what it is drawn over: the wall's things, then the floor's
        coverings, then what stands; within a layer the newest on top."""
        if self.hangs or self.shelf:
            return LAYERS["wall things"]
        return LAYERS["floor coverings"] if self.flat else LAYERS["standing things"]

    @property
    def image(self):
        return f"art/items/{self.folder}/{self.sprite}.svg"

    @property
    def picture(self):
        """What the room shows: its own picture, or the one of it on its shelf."""
        return f"art/items/on_shelf/{self.sprite}.svg" if self.shelf else self.image

    @property
    def drawn(self):
        """The size of what the room shows: with the shelf, wider by its margin and taller by what
        of it shows under the thing."""
        if not self.shelf:
            return self.size
        w, h = self.size
        return (round(w + SHELF_MARGIN, 3), round(h + SHELF_HEIGHT - SHELF_OVERLAP, 3))


@dataclass
class Category:
    name: str                 # "Kitchen", "Room Texture"...
    folder: str               # art/items/<folder>/
    items: list
    cap: int = 3              # accepted presses per item (canvas items only)


@dataclass
class Texture:
    """A wallpaper or a floor: a full-width picture over the room's own, and its swatch button.
    `image` names a picture kept elsewhere (the room's own wall and floor)."""
    name: str                 # "Stripes" -> object "Wallpaper Stripes", picture stripes.svg
    image: str = None

    @property
    def art(self):
        return re.sub(r"\W+", "_", self.name.lower())


# Drawing layers, lowest first: the room itself (wall, floor, window, lamp, wallpapers and floors),
# what hangs on its wall, what lies on its floor, what stands in it. The doll and the controls are
# in front of them all (layer 0), so nothing placed is ever drawn over her; an item held by a
# finger is drawn there too until it is let go.
LAYERS = {"room": -4, "wall things": -3, "floor coverings": -2, "standing things": -1}

# The doll is 3 units tall in the room, a child of about five: a unit is some 38 cm. Grown-up
# furniture is a little taller than she is, a bed longer, a teapot a quarter of the table.
#
# Each category is laid out to be placed in full and still show every item: the floor has a back
# row against the wall (feet at -1.55) and a front row (feet at -3.05) of things lower than 1.5,
# which so never reach the back row's feet; the wall holds what hangs and the small things on
# their shelves, clear of the window where it can; the doll's corner on the left stays free.
# With everything placed at once on a 4:3 screen (the narrowest room), what comes later covers
# what came before in its layer, in the order a child takes the categories: the back row is then
# three deep, so the long bed stands in the front row (its headboard reaching over the stove's
# feet), where only small things come after it, and the cooking pot's shelf hangs clear of the
# lamp.
BACK, FRONT = -1.55, -3.05

KITCHEN = Category("Kitchen", "kitchen", [
    Item("Fridge", h=3.3, at=(5.62, BACK)),
    Item("Stove", h=1.6, at=(3.45, BACK)),
    Item("Table", w=2.0, at=(-2.3, FRONT)),
    Item("Teapot", w=0.55, at=(-3.95, 1.95), shelf=True),
    Item("Fruit Bowl", w=0.66, at=(-2.0, 1.95), shelf=True),
    Item("Cake", w=0.55, at=(-3.0, 1.95), shelf=True),
    Item("Toaster", w=0.62, at=(2.8, 0.5), shelf=True),
    Item("Cupboard", w=1.4, at=(5.62, 2.25), hangs=True),
    Item("Microwave", w=0.9, at=(3.85, 0.5), shelf=True),
    Item("Cooking Pot", w=0.7, at=(-1.8, 0.45), shelf=True),
    Item("Cookie Jar", h=0.58, at=(-1.0, 1.95), shelf=True),
])

FURNITURE = Category("Furniture", "furniture", [
    Item("Bed", w=3.3, at=(2.3, FRONT)),
    Item("Sofa", w=2.4, at=(-0.7, FRONT)),
    Item("Wardrobe", h=3.3, at=(-3.67, BACK)),
    Item("Lamp", h=2.4, at=(-0.55, BACK)),
    Item("Chair", h=1.5, at=(3.42, BACK)),
    Item("Nightstand", h=0.95, at=(4.3, FRONT)),
    Item("Pouf", w=0.85, at=(-2.7, FRONT)),
    Item("Armchair", w=1.3, at=(5.3, FRONT)),
    Item("Dresser", w=1.2, at=(5.2, BACK)),
    Item("Wall Shelf", w=1.5, at=(-5.6, 0.35), hangs=True),
    Item("Toy Box", w=1.15, at=(-3.9, FRONT)),
])

DECORATION = Category("Decoration", "decoration", [
    Item("Plant", h=1.2, at=(5.9, BACK)),
    Item("Picture Frame", w=1.15, at=(-5.6, 1.75), hangs=True),
    Item("Teddy Bear", h=0.9, at=(-3.9, FRONT)),
    Item("Clock", w=0.78, at=(-2.6, 3.2), hangs=True),
    Item("Rug", w=2.4, at=(-2.6, -2.35), flat=True),
    Item("Balloons", h=1.5, at=(2.5, 3.3), hangs=True),
    Item("Vase", h=0.75, at=(-1.0, 0.9), shelf=True),
    Item("Bunting", w=3.0, at=(-1.6, 4.15), hangs=True),
    Item("Fish Bowl", w=0.62, at=(0.4, 2.45), shelf=True),
    Item("Rocking Horse", w=1.15, at=(3.5, -2.6)),
    Item("Cushion", w=0.6, at=(-2.6, FRONT)),
])

WASHROOM = Category("Washroom", "washroom", [
    Item("Bathtub", w=2.4, at=(0.05, BACK)),
    Item("Sink", h=1.8, at=(-2.6, BACK)),
    Item("Towel Rack", h=1.5, at=(4.3, BACK)),
    Item("Mirror", h=1.05, at=(-2.6, 0.5), hangs=True),
    Item("Rubber Duck", w=0.45, at=(0.9, FRONT)),
    Item("Bath Mat", w=1.6, at=(-2.6, -3.1), flat=True),
    Item("Laundry Basket", w=0.85, at=(5.8, FRONT)),
    Item("Toilet", h=1.45, at=(-4.1, BACK)),
    Item("Washing Machine", w=1.35, at=(2.5, BACK)),
    Item("Toothbrush Cup", h=0.55, at=(-0.45, 2.45), shelf=True),
    Item("Soap", w=0.42, at=(-1.45, 2.75), shelf=True),
])

CLASSROOM = Category("Classroom", "classroom", [
    Item("Blackboard", w=2.3, at=(0.6, 0.75), hangs=True),
    Item("Desk", w=1.8, at=(-0.3, BACK)),
    Item("Globe", h=0.9, at=(2.6, FRONT)),
    Item("Bookshelf", h=2.9, at=(1.5, BACK)),
    Item("Backpack", h=0.85, at=(4.0, FRONT)),
    Item("Easel", h=1.9, at=(-1.6, BACK)),
    Item("Crayons", h=0.55, at=(2.0, 1.9), shelf=True),
    Item("Abacus", w=0.9, at=(2.95, 1.9), shelf=True),
    Item("Blocks", w=0.8, at=(5.4, FRONT)),
    Item("Lunch Box", w=0.65, at=(3.9, 1.9), shelf=True),
    Item("Pencil Case", w=0.72, at=(4.75, 1.9), shelf=True),
])

# The shelf a small thing sits on: a plank with two brackets, as wide as the thing and a little
# more, its top just under the thing's bottom so that the two touch.
SHELF_HEIGHT, SHELF_MARGIN, SHELF_OVERLAP = 0.26, 0.24, 0.02
SHELF_IMAGE = "art/items/room/shelf.svg"

OBJECT_CATEGORIES = [KITCHEN, FURNITURE, DECORATION, WASHROOM, CLASSROOM]

# The first of each list is the room's own wall or floor, so the player can have it back.
WALLPAPERS = [Texture("Lilac", image="art/playing/wall.svg")] + [Texture(n) for n in [
    "Stripes", "Dots", "Stars", "Hearts", "Clouds", "Gingham", "Rainbow", "Zigzag", "Flowers",
    "Bubbles"]]
FLOORS = [Texture("Wood", image="art/playing/floor.svg")] + [Texture(n) for n in [
    "Checker", "Planks", "Mint Tiles", "Carpet", "Diamonds", "Meadow", "Rug Stripes",
    "Lemon Tiles", "Terracotta", "Sky Carpet"]]

WALL_Y, WALL_SIZE = 1.75, (24.0, 6.5)
FLOOR_Y, FLOOR_SIZE = -3.25, (24.0, 3.5)
FLOOR_TOP = FLOOR_Y + FLOOR_SIZE[1] / 2   # where the floor meets the wall


@dataclass
class TextureKind:
    category: str             # "Room Texture"
    prefix: str               # object names: "Wallpaper Stripes"
    sprite_prefix: str        # sprite names: "wall_stripes"
    folder: str
    y: float
    size: tuple
    canvas_order: int
    textures: list


ROOM_TEXTURES = TextureKind("Room Texture", "Wallpaper", "wall", "room_texture",
                            WALL_Y, WALL_SIZE, -90, WALLPAPERS)
FLOOR_TEXTURES = TextureKind("Floor Texture", "Flooring", "floor", "floor_texture",
                             FLOOR_Y, FLOOR_SIZE, -89, FLOORS)
TEXTURE_KINDS = [ROOM_TEXTURES, FLOOR_TEXTURES]

# The doll of the player's choice stands at the front on the left, in a space of her own.
DOLL_FRAME = (240, 440)   # the dolls' pictures
DOLL_HEIGHT = 3.0
DOLL_AT = (-5.6, -3.05)  # x of her centre, y of her feet


def viewbox(path):
    text = (ASSETS / path).read_text(encoding="utf-8")
    m = re.search(r'viewBox="\s*0\s+0\s+([\d.]+)\s+([\d.]+)"', text)
    if not m:
        raise SystemExit(f"{path}: no viewBox of the form \"0 0 W H\"")
    return float(m.group(1)), float(m.group(2))


def lay_out():
    """Fills in each item's size and starting centre from the table."""
    by_name = {}
    for cat in OBJECT_CATEGORIES:
        for i in cat.items:
            if i.name in by_name:
                raise SystemExit(f"{cat.name} / {i.name}: two items of this name")
            by_name[i.name] = i
            i.folder = cat.folder
            vw, vh = viewbox(i.image)
            if (i.h is None) == (i.w is None):
                raise SystemExit(f"{cat.name} / {i.name}: give exactly one of h and w")
            h = i.h if i.h is not None else round(i.w * vh / vw, 3)
            w = i.w if i.w is not None else round(i.h * vw / vh, 3)
            i.size = (w, h)

    for i in by_name.values():
        bottom = i.at[1] - (SHELF_HEIGHT - SHELF_OVERLAP if i.shelf else 0)
        i.centre = (i.at[0], round(bottom + i.drawn[1] / 2, 3))


lay_out()

# The corner buttons (name, x, picture, component); an item must not start under one.
CORNER_Y, CORNER_SIZE, KEEP_OUT_MARGIN = 4.0, 1.6, 0.1
CORNER_BUTTONS = [("Back", -5.6, "back", "back_to_selection"),
                  ("Home", -4.1, "home", "back_to_main"),
                  ("Reset", 5.6, "reset", "item_reset")]


def check_layout():
    """Every item starts inside the room, clear of the corner buttons and of the doll."""
    (x0, y0), (x1, y1) = ROOM_AREA
    dw = doll_size()[0]
    doll = (DOLL_AT[0] - dw / 2, DOLL_AT[1], DOLL_AT[0] + dw / 2, DOLL_AT[1] + DOLL_HEIGHT)
    keep_out = {"the doll": doll}
    for name, cx, _, _ in CORNER_BUTTONS:
        h = CORNER_SIZE / 2 + KEEP_OUT_MARGIN
        keep_out[f"the {name} button"] = (cx - h, CORNER_Y - h, cx + h, CORNER_Y + h)
    faults = []
    for cat in OBJECT_CATEGORIES:
        for i in cat.items:
            (cx, cy), (w, h) = i.centre, i.drawn
            a = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
            gw, gh, (dx, dy) = grip(i)
            g = (cx + dx - gw / 2, cy + dy - gh / 2, cx + dx + gw / 2, cy + dy + gh / 2)
            e = 1e-6
            if any(r[0] < x0 - e or r[1] < y0 - e or r[2] > x1 + e or r[3] > y1 + e for r in (a, g)):
                faults.append(f"{cat.name} / {i.name} starts partly outside the room")
            for what, b in keep_out.items():
                if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
                    faults.append(f"{cat.name} / {i.name} starts over {what}")
    if faults:
        raise SystemExit("\n".join(faults))


# The bar along the bottom, left to right: back arrow, home, six buttons of the row or of a
# strip, next arrow; everything else of a row hides under the bar's two ends. A button is 1.46
# units wide: 9 mm on a phone whose screen is 62 mm tall (a 6-inch phone held sideways), and the
# whole bar fits the 13.33 units that a 4:3 screen shows.
BAR_Y = -4.1
STEP = 1.46               # a button's width, and the distance from one to the next
PAGE_SLOTS = 6            # buttons a page shows
BAR_X = -2.9              # the first slot
ARROW_X = 5.91            # back arrow at -ARROW_X, next arrow at +ARROW_X
HOME_X = BAR_X - STEP - 0.03
BUTTON_PICTURE = 1.15     # an item's picture fits this square on its button (tile units)
SWATCH_PICTURE = 1.3      # a wallpaper's or floor's swatch
TILE = 1.5                # the tile picture and the category pictures, in their own units
BAR_END_REACH = 4.3       # how far a bar end's panel reaches from its centre towards the slots

# The categories, in the order of the category row and of the arrows' kinds: the game's own table
# (game/categories.json), which the build also turns into a C++ header, so that the scene and the
# code cannot drift apart. A row gives the names the scene data uses for the category: its strip
# controller, the arrows' kind and the paging handler, the grid's field and handler, the row a
# strip moves (the kitchen's buttons sit one level down, in a row of their own) and the paging
# distance. The items of each category and the wallpapers and floors are the tables above.
CATEGORY_TABLE = ASSETS.parent / "game" / "categories.json"


def read_category_table():
    table = json.loads(CATEGORY_TABLE.read_text(encoding="utf-8"))
    rows = table["categories"]
    for row in rows:
        for key in ("name", "strip", "grid_field", "open", "sound", "arrow_kind", "paging",
                    "paged_row", "second_page_x", "click_log"):
            if key not in row:
                raise SystemExit(f"{CATEGORY_TABLE}: row {row.get('name')!r} has no {key!r}")
    return table, {row["name"]: row for row in rows}


CATEGORY_TABLE_DATA, CATEGORY_ROWS = read_category_table()
STRIP_ORDER = list(CATEGORY_ROWS)
ITEM_COUNT = CATEGORY_TABLE_DATA["item_count"]

# Paging moves a row by a fixed distance in its own units: 585 on the kitchen strip, 465 on the
# other strips, 120 on the category row. The scale of each row makes that one page: six buttons
# on a strip (eleven items: pages of six and five), one button on the category row (seven
# categories, six at a time). A strip that moves a row of its own (the kitchen's) stands alone
# with its own distance; the others share the "Strips" group and so one distance.


def page_distance(name):
    return -float(CATEGORY_ROWS[name]["second_page_x"])


def strip_page():
    """The one page distance of the strips in the "Strips" group."""
    others = {page_distance(n) for n in STRIP_ORDER if not CATEGORY_ROWS[n]["paged_row"]}
    if len(others) != 1:
        raise SystemExit(f"{CATEGORY_TABLE}: the strips without a paged_row must share one "
                         f"second_page_x; found {sorted(others)}")
    return others.pop()


STRIP_PAGE = strip_page()


def check_categories():
    """Every row of the table has its items here, and every category here has a row."""
    here = {c.name: len(c.items) for c in OBJECT_CATEGORIES}
    here.update({k.category: len(k.textures) for k in TEXTURE_KINDS})
    if set(here) != set(STRIP_ORDER):
        raise SystemExit(f"{CATEGORY_TABLE}: rows {sorted(set(STRIP_ORDER) - set(here))} have no "
                         f"items here; categories {sorted(set(here) - set(STRIP_ORDER))} no row")
    for name, count in here.items():
        if count > ITEM_COUNT:
            raise SystemExit(f"{name}: {count} items, more than the item_count of "
                             f"{CATEGORY_TABLE} ({ITEM_COUNT})")


check_categories()
ROW_PAGE = -float(CATEGORY_TABLE_DATA["grid_second_page_x"])


def sprite(collection, name, order, layer=None):
    c = {"type": "Sprite", "collection": collection, "sprite": name, "order": order}
    if layer is not None:
        c["layer"] = layer
    return c


def box(w, h, center=None):
    c = {"type": "BoxCollider"}
    if center is not None:
        c["center"] = list(center)
    c["size"] = [w, h, 0.2]
    return c


def audio(name):
    return "Audio/" + name


def spawner_sounds():
    return {"clicked_sound1": audio("Pop"), "clicked_sound2": audio("Select"),
            "clicked_sound3": audio("Chime")}


def fit(size, box_side):
    """The size of a picture scaled to fit a square, rounded as the collections keep it."""
    w, h = size
    k = box_side / max(w, h)
    return [round(w * k, 3), round(h * k, 3)]


# ---- items and their templates ----

# A small item's collider is larger than its picture, so that a finger can take it: at least a
# bar button's width on each side.
MIN_GRIP = STEP


def grip(item):
    """An item's collider as (width, height, centre offset): its picture, grown to MIN_GRIP on
    each side, upwards from its feet, and moved as little as needed to start inside the room."""
    (cx, cy), (w, h) = item.centre, item.drawn
    gw, gh = max(w, MIN_GRIP), max(h, MIN_GRIP)
    dx, dy = 0.0, (gh - h) / 2
    (x0, y0), (x1, y1) = ROOM_AREA
    dx += max(0.0, x0 - (cx + dx - gw / 2)) - max(0.0, (cx + dx + gw / 2) - x1)
    dy += max(0.0, y0 - (cy + dy - gh / 2)) - max(0.0, (cy + dy + gh / 2) - y1)
    return gw, gh, (round(dx, 3), round(dy, 3))


def item_template_components(category, item):
    """Everything on one placeable item's template, in order."""
    gw, gh, offset = grip(item)
    return [
        {"type": "Canvas", "order": 2000, "layer": item.layer},
        sprite(ITEMS_COLLECTION, item.sprite, 0),
        box(gw, gh, center=(offset[0], offset[1], 0) if offset != (0, 0) else None),
        {"type": "Drag", "is_allowed_to_return": item.returns, "screenPoint": [0, 0, 10]},
    ]


def svg_parts(path):
    """The viewBox size and the inner text of one of our SVGs."""
    text = (ASSETS / path).read_text(encoding="utf-8")
    m = re.match(r'\s*<svg [^>]*viewBox="\s*0\s+0\s+([\d.]+)\s+([\d.]+)"[^>]*>(.*)</svg>\s*$', text, re.S)
    if not m:
        raise SystemExit(f"{path}: expected one <svg> element with a viewBox \"0 0 W H\"")
    return float(m.group(1)), float(m.group(2)), m.group(3)


def shelf_picture(item):
    """The SVG of a small thing on its shelf: the shelf under it, stretched to the thing's width and
    its margin, in the thing's own units."""
    vw, vh, body = svg_parts(item.image)
    sw, sh, shelf = svg_parts(SHELF_IMAGE)
    k = vw / item.size[0]                 # the thing's picture units per world unit
    (w, h) = item.drawn
    fmt = lambda v: f"{v:.2f}".rstrip("0").rstrip(".")
    width, height = fmt(w * k), fmt(h * k)
    shelf_at = fmt(vh - SHELF_OVERLAP * k)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {width} {height}" width="{width}" '
            f'height="{height}">\n'
            f'  <!-- written by assets/tools/make_playing_scene.py from {item.image} and {SHELF_IMAGE} -->\n'
            f'  <g transform="translate(0,{shelf_at}) scale({fmt(w * k / sw)},{fmt(SHELF_HEIGHT * k / sh)})">'
            f'{shelf}</g>\n'
            f'  <g transform="translate({fmt(SHELF_MARGIN / 2 * k)},0)">{body}</g>\n'
            f'</svg>\n')


def item_template(category, item):
    return {"name": item.name, "active": False, "position": [item.centre[0], item.centre[1], 0],
            "components": item_template_components(category, item)}


def item_templates(category):
    return {"name": category.name + " Items",
            "children": [item_template(category, i) for i in category.items]}


def texture_templates(kind):
    return {
        "name": kind.category + " Items",
        "components": [{"type": "Canvas", "order": kind.canvas_order, "layer": LAYERS["room"]}],
        "children": [{"name": f"{kind.prefix} {t.name}", "active": False,
                      "position": [0, kind.y, 0],
                      "components": [sprite(ITEMS_COLLECTION,
                                            f"{kind.sprite_prefix}_{t.art}", 1)]}
                     for t in kind.textures],
    }


def spawner(category_name, component, template_paths, extra=None):
    c = {"type": component}
    c.update(extra or {})
    for k, path in enumerate(template_paths, 1):
        c[f"item_prefab_{k}"] = path
    c.update(spawner_sounds())
    return {"name": category_name + " Spawner", "components": [c]}


def spawners():
    out = [spawner(cat.name, "item_prefab",
                   [f"{cat.name} Items/{i.name}" for i in cat.items],
                   {"max_item_limit_number": cat.cap})
           for cat in OBJECT_CATEGORIES]
    out += [spawner(kind.category, "item_prefab_sprite",
                    [f"{kind.category} Items/{kind.prefix} {t.name}" for t in kind.textures])
            for kind in TEXTURE_KINDS]
    return out


def item_frames():
    """The frames of sprites/items.json: each item's picture and its button picture."""
    frames = []
    for cat in OBJECT_CATEGORIES:
        for i in cat.items:
            frames.append({"name": i.sprite, "image": i.picture, "size": list(i.drawn)})
            frames.append({"name": "btn_" + i.sprite, "image": i.image,
                           "size": fit(i.size, BUTTON_PICTURE)})
    for kind in TEXTURE_KINDS:
        for t in kind.textures:
            name = f"{kind.sprite_prefix}_{t.art}"
            image = t.image or f"art/items/{kind.folder}/{t.art}.svg"
            frames.append({"name": name, "image": image,
                           "size": list(kind.size)})
            frames.append({"name": "btn_" + name,
                           "image": f"art/items/{kind.folder}/swatch_{t.art}.svg",
                           "size": [SWATCH_PICTURE, SWATCH_PICTURE]})
    frames.append({"name": "ceiling_lamp", "image": "art/items/room/ceiling_lamp.svg",
                   "size": [1.2, 1.7]})
    frames.append({"name": "star", "image": "art/items/room/star.svg", "size": [0.7, 0.7]})
    return frames


def doll_frames():
    """sprites/dolls.json: each doll as the doll selection shows her, and in the room."""
    frames = []
    for k in range(1, 6):
        image = f"art/dolls/doll{k}.svg"
        frames.append({"name": f"doll{k}", "image": image,
                       "size": [DOLL_FRAME[0] / 100, DOLL_FRAME[1] / 100]})
    for k in range(1, 6):
        frames.append({"name": f"doll{k}_room", "image": f"art/dolls/doll{k}.svg",
                       "size": doll_size()})
    return frames


# ---- the bar: strips of item buttons ----

def strip_pictures(name):
    """The button pictures of a strip, in order."""
    for cat in OBJECT_CATEGORIES:
        if cat.name == name:
            return ["btn_" + i.sprite for i in cat.items]
    for kind in TEXTURE_KINDS:
        if kind.category == name:
            return [f"btn_{kind.sprite_prefix}_{t.art}" for t in kind.textures]
    raise KeyError(name)


def item_button(category_name, k, x, scale, picture):
    return {
        "name": f"{category_name} Item {k}",
        "position": [x, 0, 0],
        "scale": [scale, scale, 1],
        "components": [
            sprite("sprites/categories.json", "tile", 100002),
            box(TILE, TILE),
            {"type": "TouchButton", "targetObject": category_name + " Spawner",
             "TouchUp": f"item_{k}"},
        ],
        "children": [{"name": "Picture", "position": [0, 0.04, 0],
                      "components": [sprite(ITEMS_COLLECTION, picture, 100003)]}],
    }


def row_scale(page, slots):
    """The scale of a row whose page of `page` units is `slots` buttons wide."""
    return round(slots * STEP / page, 7)


def item_buttons(category_name, page):
    """A strip's buttons, in the units of a row whose page is `page` units long."""
    step = page / PAGE_SLOTS
    scale = round(page / (TILE * PAGE_SLOTS), 4)
    return [item_button(category_name, k, step * (k - 1), scale, p)
            for k, p in enumerate(strip_pictures(category_name), 1)]


def standalone_strips():
    """The strips that move a row of their own: each at the top of the scene, its buttons one
    level down."""
    out = []
    for name in STRIP_ORDER:
        row = CATEGORY_ROWS[name]
        if not row["paged_row"]:
            continue
        page = page_distance(name)
        scale = row_scale(page, PAGE_SLOTS)
        out.append({
            "name": f"{name} Strip",
            "active": False,
            "position": [BAR_X, BAR_Y, -1],
            "scale": [scale, scale, 1],
            "components": [{"type": row["strip"]}],
            "children": [{"name": row["paged_row"], "position": [0, 0, 0],
                          "children": item_buttons(name, page)}],
        })
    return out


def other_strips():
    scale = row_scale(STRIP_PAGE, PAGE_SLOTS)
    return {
        "name": "Strips",
        "position": [BAR_X, BAR_Y, -1],
        "scale": [scale, scale, 1],
        "children": [{"name": f"{name} Strip", "active": False, "position": [0, 0, 0],
                      "components": [{"type": CATEGORY_ROWS[name]["strip"]}],
                      "children": item_buttons(name, STRIP_PAGE)}
                     for name in STRIP_ORDER if not CATEGORY_ROWS[name]["paged_row"]],
    }


def strip_path(name):
    return f"{name} Strip" if CATEGORY_ROWS[name]["paged_row"] else f"Strips/{name} Strip"


def button_row_path(name):
    """The object that holds a strip's item buttons (the kitchen's sit one level down)."""
    paged_row = CATEGORY_ROWS[name]["paged_row"]
    return strip_path(name) + (f"/{paged_row}" if paged_row else "")


# ---- the bar: category row, arrows, home ----

def main_grid():
    scale = row_scale(ROW_PAGE, 1)
    button_scale = round(ROW_PAGE / TILE, 4)
    buttons = [{
        "name": f"{name} Button",
        "position": [ROW_PAGE * k, 0, 0],
        "scale": [button_scale, button_scale, 1],
        "components": [
            sprite("sprites/categories.json", name.lower().replace(" ", "_"), 100002),
            box(TILE, TILE),
            {"type": "TouchButton", "targetObject": "Grid Controller",
             "TouchUp": CATEGORY_ROWS[name]["open"]},
        ],
    } for k, name in enumerate(STRIP_ORDER)]
    return {"name": "main grid", "position": [BAR_X, BAR_Y, -1],
            "scale": [scale, scale, 1],
            "children": [{"name": "main grid buttons", "position": [0, 0, 0],
                          "children": buttons}]}


def grid_controller():
    strips = {CATEGORY_ROWS[n]["grid_field"]: strip_path(n) for n in STRIP_ORDER}
    return {"name": "Grid Controller", "components": [{
        "type": "main_grid_scroll",
        **strips,
        "main_grid_grid_off": "main grid",
        "next_button": "Next Arrow",
        "back_button": "Back Arrow",
        "clicked_sound1": audio("Click"),
        "clicked_sound2": audio("Pop"),
        "clicked_sound3": audio("Select"),
    }]}


def arrow(name, x, number, picture):
    def paging(kind, target, message, enabled):
        c = {"type": kind}
        if not enabled:
            c["enabled"] = False
        c.update({"targetObject": target, "TouchUp": message, "ObjectNumber": number,
                  "buttonUpSprite": f"arrow_{picture}_up",
                  "buttonDownSprite": f"arrow_{picture}_down",
                  "buttonPressedSprite": f"arrow_{picture}_pressed",
                  "buttonPressedSound": "sounds/pop.wav"})
        return c

    components = [sprite("sprites/buttons.json", f"arrow_{picture}_up", 100006), box(1.5, 1.5),
                  paging("main_grid_scroll_TouchButton", "Grid Controller", "maingridscroll1",
                         True)]
    components += [paging(CATEGORY_ROWS[n]["arrow_kind"], strip_path(n), CATEGORY_ROWS[n]["paging"],
                          False)
                   for n in STRIP_ORDER]
    return {"name": name, "position": [x, BAR_Y, -1.5], "components": components}


def grid_home():
    c = {"type": "main_grid_home_button", "main_grid1": "main grid"}
    for k, name in enumerate(STRIP_ORDER, 2):
        c[f"main_grid{k}"] = strip_path(name)
    c.update({"next_button": "Next Arrow", "back_button": "Back Arrow",
              "button_clicked_sound": audio("Click")})
    return {"name": "Grid Home", "position": [HOME_X, BAR_Y, -1.5],
            "components": [sprite("sprites/categories.json", "all", 100006), box(STEP, STEP), c]}


def bar():
    return [
        {"name": "Bar", "position": [0, BAR_Y, -1],
         "components": [sprite("sprites/playing.json", "bar", 100000)]},
        {"name": "Bar End Left", "position": [BAR_X - STEP / 2 - BAR_END_REACH, BAR_Y, -1.2],
         "components": [sprite("sprites/categories.json", "bar_end_left", 100004),
                        box(9, 1.8, center=(-0.2, 0, 0))]},
        {"name": "Bar End Right",
         "position": [BAR_X + (PAGE_SLOTS - 0.5) * STEP + BAR_END_REACH, BAR_Y, -1.2],
         "components": [sprite("sprites/categories.json", "bar_end_right", 100004),
                        box(9, 1.8, center=(0.2, 0, 0))]},
    ]


# ---- the rest of the scene ----

def camera():
    return {"name": "Main Camera", "position": [0, 0, -10],
            "components": [{"type": "Camera", "main": True, "size": 5, "min_half_width": 6.67}]}


def audio_sources():
    return {"name": "Audio", "children": [
        {"name": name, "components": [{"type": "AudioSource", "clip": f"sounds/{clip}.wav"}]}
        for name, clip in [("Click", "click"), ("Pop", "pop"), ("Select", "select"),
                           ("Chime", "chime")]]}


def room():
    ROOM = LAYERS["room"]
    return {"name": "Room", "children": [
        {"name": "Wall", "position": [0, WALL_Y, 0],
         "components": [sprite("sprites/playing.json", "wall", -100, ROOM)]},
        {"name": "Floor", "position": [0, FLOOR_Y, 0],
         "components": [sprite("sprites/playing.json", "floor", -100, ROOM)]},
        {"name": "Window", "position": [3.3, 1.975, 0], "scale": [0.85, 0.85, 1],
         "components": [sprite("sprites/playing.json", "window", 500, ROOM)],
         "children": [{
             "name": "Star", "position": [-0.72, 0.62, 0],
             "components": [
                 sprite(ITEMS_COLLECTION, "star", 501, ROOM),
                 {"type": "Obj_Movement", "transforms": "scale", "f_scale": [1.3, 1.3, 1],
                  "time": 0.9, "delay": 0.4, "waitTime": 0.5, "LoopType": "pingPong",
                  "EaseType": "linear"},
             ]}]},
        {"name": "Ceiling Lamp", "position": [0.6, 5.0, 0], "rotation": [0, 0, -7],
         "components": [{"type": "Obj_Movement", "transforms": "rotateTo", "z": 7, "time": 1.6,
                         "delay": 0, "waitTime": 0.3, "LoopType": "pingPong",
                         "EaseType": "easeInOutBack"}],
         "children": [{"name": "Shade", "position": [0, -0.85, 0],
                       "components": [sprite(ITEMS_COLLECTION, "ceiling_lamp", 500, ROOM)]}]},
    ]}


def doll_size():
    return [round(DOLL_HEIGHT * DOLL_FRAME[0] / DOLL_FRAME[1], 3), DOLL_HEIGHT]


def dolls():
    y = round(DOLL_AT[1] + DOLL_HEIGHT / 2, 3)
    return [
        {"name": "Dolls", "children": [
            {"name": f"Doll {k}", "active": False, "position": [DOLL_AT[0], y, 0],
             "components": [sprite("sprites/dolls.json", f"doll{k}_room", 1000)]}
            for k in range(1, 6)]},
        {"name": "Doll Display", "components": [
            dict({"type": "appear_dolls_in_playing_scene"},
                 **{f"doll{k}": f"Dolls/Doll {k}" for k in range(1, 6)})]},
    ]


def corner_buttons():
    return [{"name": name, "position": [x, CORNER_Y, -1],
             "components": [sprite("sprites/common.json", picture, 100010),
                            box(CORNER_SIZE, CORNER_SIZE),
                            {"type": component, "button_clicked_sound": audio("Click")}]}
            for name, x, picture, component in CORNER_BUTTONS]


def loading_screen():
    return {"name": "Loading Screen",
            "components": [{"type": "LoadingScreen", "Loading": "Loading Screen/Loading"}],
            "children": [{"name": "Loading", "position": [0, 0, -5],
                          "components": [sprite("sprites/playing.json", "loading", 200000),
                                         box(24, 10)]}]}


def turn_hint():
    """Over the room while the window is upright, filling it whatever its shape: a backdrop, the
    device turning sideways, and a pop for a tap on it. As in the other scenes' files."""
    common = "sprites/common.json"
    device_turn = {"type": "Obj_Movement", "transforms": "rotateTo", "z": -90, "time": 1.2, "delay": 0.6,
                   "waitTime": 0.3, "LoopType": "pingPong", "EaseType": "easeInOutBack"}
    return {"name": "Turn Hint",
            "components": [{"type": "portrait_hint", "hint": "Turn Hint/Picture",
                            "backdrop": "Turn Hint/Picture/Dim", "content": "Turn Hint/Picture/Turn",
                            "content_size": [6, 9.4, 0]}],
            "children": [{"name": "Picture", "active": False, "position": [0, 0, -8], "children": [
                {"name": "Tap", "components": [{"type": "AudioSource", "clip": "sounds/pop.wav"}]},
                {"name": "Dim", "scale": [40, 40, 1],
                 "components": [sprite(common, "turn_backdrop", 300000), box(1, 1),
                                {"type": "tap_reaction", "reaction_sound": "Turn Hint/Picture/Tap",
                                 "motion": "none"}]},
                {"name": "Turn", "children": [
                    {"name": "Arrow", "position": [0.45, 3.5, 0], "scale": [1.5, 1.5, 1],
                     "components": [sprite(common, "turn_arrow", 300010)]},
                    {"name": "Device", "position": [0, -1.7, 0], "scale": [1.5, 1.5, 1],
                     "components": [sprite(common, "turn_device", 300010), device_turn]}]}]}]}


def scene():
    objects = [camera(), audio_sources(), room()]
    objects += [item_templates(c) for c in OBJECT_CATEGORIES]
    objects += [texture_templates(k) for k in TEXTURE_KINDS]
    objects += spawners()
    objects += dolls()
    objects += bar()
    objects += [grid_controller(), main_grid(), *standalone_strips(), other_strips()]
    objects += [arrow("Back Arrow", -ARROW_X, 1, "back"), arrow("Next Arrow", ARROW_X, 2, "next")]
    objects += [grid_home()]
    objects += corner_buttons()
    objects += [loading_screen(), turn_hint()]
    return {"objects": add_answers(objects)}


# ---- answers to the finger: the room's bounds, feedback, things that react to a tap ----
#
# Added over the scene built above, so the tables of items stay the only place to edit for the
# room's contents: every item template gets the room's bounds on its Drag and an item_feedback
# (which makes the item's shadow when it is first lifted); every item button of a capped spawner
# an item_button_feedback; every paged row a paged_row for the arrows; the corner buttons a
# room_keep_out; the dolls and the items named in REACTIONS a tap_reaction.

# What every window shape shows of the room, above the bar: the camera shows 5 units above and
# below the centre and at least 6.67 to each side; the bar covers everything below -3.2. The
# items start inside it; a dragged item may go as far to the sides as the window shows.
ROOM_AREA = ((-6.62, -3.15), (6.62, 4.95))
LAYOUT_HALF_WIDTH = 6.67  # the tables' starting places are laid out for what a 4:3 window shows

# Shared sources of the new sounds: name, clip, volume.
ANSWER_SOUNDS = [("Pick Up", "pick_up", 0.6), ("Drop", "drop", 0.6), ("No", "no", 0.7),
                 ("Squeak", "squeak", 0.9), ("Tick", "tick", 0.9), ("Switch", "switch", 0.9),
                 ("Whirr", "whirr", 0.9), ("Whistle", "whistle", 0.8), ("Boing", "boing", 0.9)]
REACTION_CLIPS = {name: clip for name, clip, _ in ANSWER_SOUNDS}


@dataclass
class Reaction:
    sound: str                # one of ANSWER_SOUNDS
    motion: str = "wiggle"    # wiggle, hop, spin or none
    size: float = 10          # degrees (wiggle) or units (hop)
    time: float = 0.45
    glow: tuple = None        # (x, y, diameter) of a light shown for a while, in item units


# At least one item of every category answers a tap.
REACTIONS = {
    "Teapot": Reaction("Whistle", size=8, time=0.5),
    "Lamp": Reaction("Switch", size=4, glow=(0, 0.75, 2.4)),
    "Clock": Reaction("Tick", size=7, time=0.5),
    "Balloons": Reaction("Boing", size=12, time=0.6),
    "Rubber Duck": Reaction("Squeak", size=16),
    "Globe": Reaction("Whirr", motion="spin", time=0.7),
}
DOLL_REACTION = Reaction("Boing", motion="hop", size=0.6, time=0.45)

FEEDBACK_COLLECTION = "sprites/feedback.json"


def find_object(objects, path):
    names = path.split("/")
    level, found = objects, None
    for n in names:
        found = next(o for o in level if o["name"] == n)
        level = found.get("children", [])
    return found


def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def tap_reaction(reaction, glow_path=None):
    c = {"type": "tap_reaction", "reaction_sound": audio(reaction.sound), "motion": reaction.motion,
         "size": reaction.size, "time": reaction.time}
    if glow_path:
        c["glow"] = glow_path
    return c


def answer_item(path, obj):
    component(obj, "Drag")["room_area"] = "Room Area"
    # Laid out for a 4:3 window, the starting places spread over what a wider one shows.
    obj["components"].append({"type": "spread_start", "room_area": "Room Area",
                              "layout_half_width": LAYOUT_HALF_WIDTH})
    obj["components"].append({"type": "item_feedback", "pick_up_sound": audio("Pick Up"),
                              "drop_sound": audio("Drop"), "shadow_collection": FEEDBACK_COLLECTION,
                              "shadow_sprite": "shadow"})
    reaction = REACTIONS.get(obj["name"])
    if not reaction:
        return
    glow_path = None
    if reaction.glow:
        x, y, d = reaction.glow
        obj.setdefault("children", []).append(
            {"name": "Glow", "active": False, "position": [x, y, 0], "scale": [d / 2, d / 2, 1],
             "components": [sprite(FEEDBACK_COLLECTION, "glow", -1)]})
        glow_path = path + "/Glow"
    obj["components"].append(tap_reaction(reaction, glow_path))


def paged_row(row, page):
    """Dims the arrow that cannot page this row further; the handlers know two pages at most."""
    xs = [b["position"][0] for b in row["children"]]
    pages = 2 if max(xs) >= page - 1e-6 else 1
    row.setdefault("components", []).append(
        {"type": "paged_row", "back_arrow": "Back Arrow", "next_arrow": "Next Arrow",
         "page_width": page, "pages": pages})


def add_answers(objects):
    find_object(objects, "Audio")["children"] += [
        {"name": name, "components": [{"type": "AudioSource", "clip": f"sounds/{clip}.wav",
                                       "volume": volume}]}
        for name, clip, volume in ANSWER_SOUNDS]
    objects.append({"name": "Room Area", "components": [
        {"type": "room_area", "bottom_left": list(ROOM_AREA[0]), "top_right": list(ROOM_AREA[1]),
         "follow_view": True, "view_margin": 0.05}]})
    for name, _, _, _ in CORNER_BUTTONS:
        find_object(objects, name)["components"].append({"type": "room_keep_out", "margin": KEEP_OUT_MARGIN})

    missing = set(REACTIONS) - {i.name for c in OBJECT_CATEGORIES for i in c.items}
    if missing:
        raise SystemExit(f"REACTIONS names items that no category has: {sorted(missing)}")
    for cat in OBJECT_CATEGORIES:
        for item in cat.items:
            path = f"{cat.name} Items/{item.name}"
            answer_item(path, find_object(objects, path))
        for button in find_object(objects, button_row_path(cat.name))["children"]:
            button["components"].append({"type": "item_button_feedback"})

    paged_row(find_object(objects, "main grid/main grid buttons"), ROW_PAGE)
    for name in STRIP_ORDER:
        page = page_distance(name) if CATEGORY_ROWS[name]["paged_row"] else STRIP_PAGE
        paged_row(find_object(objects, button_row_path(name)), page)

    w, h = doll_size()
    for k in range(1, 6):
        doll = find_object(objects, f"Dolls/Doll {k}")
        # A little behind the items, so that where no picture is drawn a nearby item's collider
        # takes the touch. She is drawn over everything placed, so nothing may come to rest
        # behind her, where it could not be seen or taken: a thing let go there hops aside.
        doll["components"] += [box(w * 0.8, h * 0.95, center=(0, 0, 0.3)),
                               tap_reaction(DOLL_REACTION),
                               {"type": "spread_start", "layout_half_width": LAYOUT_HALF_WIDTH},
                               {"type": "room_keep_out", "margin": 0, "resting_only": True}]
    touch_answers(objects)
    return objects


# ---- one touch, one answer ----

# The room's own things answer a touch too: the star spins, the ceiling lamp swings its shade and
# glows; the window, the wall, the floor and the bar around the buttons answer with a sound. These
# backdrops answer through a collider of their own without a picture, behind what stands in front
# of them, so they take only the touches that nothing in front takes: never one meant for a small
# item (whose generous collider is nearer) or for a button on the bar. The bar's ends answer with
# their own picture and collider: drawn over the buttons of the other page, they take the touches
# there (a touch goes to what is drawn on top under the finger), and the arrows drawn over them
# take theirs.
# Path, answer, collider size in world units.
ROOM_ANSWERS = {
    "Room/Window/Star": (Reaction("Chime", motion="spin", time=0.6), (MIN_GRIP, MIN_GRIP)),
    "Room/Ceiling Lamp/Shade": (Reaction("Switch", size=6, time=0.6, glow=(0, -0.2, 2.2)), (MIN_GRIP, 1.7)),
}
# Path, sound, collider size (local units), how far behind its picture the collider stands.
BACKDROP_ANSWERS = [("Room/Window", "Tick", (3.6, 3.0), 0.4),
                    ("Room/Wall", "Pop", WALL_SIZE, 0.5),
                    ("Room/Floor", "Drop", FLOOR_SIZE, 0.5),
                    ("Bar", "Click", (24.0, 1.8), 0.1)]
BAR_ENDS = ["Bar End Left", "Bar End Right"]
DOLL_DRAG_WOBBLE = 6      # degrees: a doll wobbles when a finger tries to drag her, and stays


def world_scale(objects, path):
    """The x and y scale of an object in the world: its own times its parents'."""
    sx, sy, level = 1.0, 1.0, objects
    for name in path.split("/"):
        o = next(o for o in level if o["name"] == name)
        scale = o.get("scale", [1, 1, 1])
        sx, sy, level = sx * scale[0], sy * scale[1], o.get("children", [])
    return sx, sy


def room_answer(objects, path, reaction, size):
    obj = find_object(objects, path)
    sx, sy = world_scale(objects, path)
    size = (round(size[0] / sx, 3), round(size[1] / sy, 3))
    glow_path = None
    if reaction.glow:
        x, y, d = reaction.glow
        picture = component(obj, "Sprite")
        obj.setdefault("children", []).append(
            {"name": "Glow", "active": False, "position": [x, y, 0], "scale": [d / 2, d / 2, 1],
             "components": [sprite(FEEDBACK_COLLECTION, "glow", picture["order"] - 1,
                                   picture.get("layer"))]})
        glow_path = path + "/Glow"
    obj["components"] += [box(*size), tap_reaction(reaction, glow_path)]


def backdrop_answer(obj, sound, collider):
    answer = tap_reaction(Reaction(sound, motion="none"))
    answer["tap_distance"] = 100   # a swipe across it answers too
    obj.setdefault("children", []).append(
        {"name": "Touch", "components": [collider, answer]})


def touch_answers(objects):
    """A press past an item's cap plays the "no" alone, not the click of a placement; every
    touch on the room's own things gets an answer."""
    for cat in OBJECT_CATEGORIES:
        spawner_component = component(find_object(objects, cat.name + " Spawner"), "item_prefab")
        spawner_component["refused_sound"] = audio("No")
    for path, (reaction, size) in ROOM_ANSWERS.items():
        room_answer(objects, path, reaction, size)
    for path, sound, size, depth in BACKDROP_ANSWERS:
        backdrop_answer(find_object(objects, path), sound, box(*size, center=(0, 0, depth)))
    # The bar answers as its buttons do, with a squish and a sound: its ends (the right one is all
    # a strip's last page shows past its buttons), the four-squares button while the row is shown
    # already, and a faded arrow, with the soft "no" of a thing that can do nothing now.
    for name in BAR_ENDS:
        answer = tap_reaction(Reaction("Click", motion="squish", size=0.03, time=0.2))
        answer["tap_distance"] = 100
        find_object(objects, name)["components"].append(answer)
    home = find_object(objects, "Grid Home")
    component(home, "main_grid_home_button")["home_again_sound"] = audio("Click")
    home["components"].append({"type": "tap_reaction", "motion": "squish", "size": 0.1, "time": 0.15,
                               "tap_distance": 100})
    for name in ["Back Arrow", "Next Arrow"]:
        for c in find_object(objects, name)["components"]:
            if "buttonPressedSound" in c:
                c["buttonRefusedSound"] = "sounds/no.wav"
    for k in range(1, 6):
        component(find_object(objects, f"Dolls/Doll {k}"), "tap_reaction")["drag_wobble"] = DOLL_DRAG_WOBBLE


# ---- the scripts' own bounds ----
#
# What a window of a given shape shows of the room, worked out from the window and not from the
# tables above, so that a wrong entry there (an item starting outside the room, an area that
# does not follow the window) fails the scripts: the camera shows 5 units above and below the
# centre and as much to each side as the window's shape gives, at least 6.67; the bar's top
# edge is at -3.2.

def window_room(width, height):
    half = max(5 * width / height, 6.67)
    return f"{-half:.2f} -3.2 {half:.2f} 5"


FOUR_BY_THREE_ROOM = window_room(4, 3)
SIXTEEN_BY_NINE_ROOM = window_room(16, 9)  # the scripts' default window, 1280 x 720


# ---- a script that places one of every item ----

def placing_order():
    """Every item, in the order a child takes the categories and the strip's buttons."""
    return [(cat, i) for cat in OBJECT_CATEGORIES for i in cat.items]


def answer_sound(item):
    """The one sound a tap on a placed item plays: its own reaction, or the pick-up."""
    reaction = REACTIONS.get(item.name)
    return f"sounds/{REACTION_CLIPS[reaction.sound] if reaction else 'pick_up'}.wav"


def every_item_script():
    lines = [
        "# args: --fixed-step 0.05",
        "# Generated by assets/tools/make_playing_scene.py from its tables; do not edit.",
        "# One of every item placed at its starting place, in the order a child takes the categories",
        "# (kitchen, furniture, decoration, washroom, classroom), each inside what a 16:9 window shows",
        "# of the room, and a picture of the room. Then every item tapped where it is drawn on top:",
        "# the tap takes that item, and plays its one answer (its reaction, or the pick-up) alone.",
        "# assets/tools/room_screenshots.sh runs it at several sizes.",
        "wait 3.1", "click Play", "frames 1", "click Dolls/Doll 2", "frames 3", "wait 2.1",
        "expect scene playing scene",
    ]
    view, row_page, strip_page = None, 0, {}
    for cat, item in placing_order():
        if view != cat.name:
            if view is not None:
                lines += ["click Grid Home", "wait 0.3"]
            index = STRIP_ORDER.index(cat.name)
            want = 0 if index < PAGE_SLOTS else 1
            if want != row_page:
                lines += [f"click {'Next' if want else 'Back'} Arrow", "wait 0.5"]
                row_page = want
            lines += [f"click main grid/main grid buttons/{cat.name} Button", "wait 0.3"]
            view = cat.name
        k = cat.items.index(item) + 1
        page = 0 if k <= PAGE_SLOTS else 1
        if strip_page.get(cat.name, 0) != page:
            lines += [f"click {'Next' if page else 'Back'} Arrow", "wait 0.8"]
            strip_page[cat.name] = page
        row = button_row_path(cat.name)
        lines += [f"click {row}/{cat.name} Item {k}", "wait 0.3",
                  f"expect active {cat.name} Items/{item.name} true",
                  f"expect inside {cat.name} Items/{item.name} {SIXTEEN_BY_NINE_ROOM}"]
    lines += ["click Grid Home", "wait 0.5", "screenshot room.png", "",
              "# every item tapped where it is drawn on top, the last placed first: one sound each (a",
              "# tap picks an item up, and the one last picked up is drawn on top of its layer)"]
    clips = sorted({answer_sound(i) for _, i in placing_order()} | {"sounds/drop.wav"})
    for cat, item in reversed(placing_order()):
        own = answer_sound(item)
        lines += [f"tap-drawn {cat.name} Items/{item.name}", "wait 0.6", f"expect sound {own} 1"]
        lines += [f"expect sound {c} 0" for c in clips if c != own]
    lines += ["screenshot tapped.png"]
    return "\n".join(lines) + "\n"


def every_category_script():
    """Each category placed in full on its own (every item up to its cap, three at most), a
    picture of the room, and Reset before the next."""
    lines = [
        "# args: --fixed-step 0.05",
        "# Generated by assets/tools/make_playing_scene.py from its tables; do not edit.",
        "# Each category placed in full, every item as often as its cap allows (three at most),",
        "# all inside what a 16:9 window shows of the room, and a picture of the room; Reset clears",
        "# it before the next category.",
        "# assets/tools/room_screenshots.sh runs it at several sizes.",
        "wait 3.1", "click Play", "frames 1", "click Dolls/Doll 2", "frames 3", "wait 2.1",
        "expect scene playing scene",
    ]
    for cat in OBJECT_CATEGORIES:
        lines += ["", f"# {cat.name.lower()}",
                  f"click main grid/main grid buttons/{cat.name} Button", "wait 0.3"]
        row = button_row_path(cat.name)
        for k in range(1, len(cat.items) + 1):
            if k == PAGE_SLOTS + 1:
                lines += ["click Next Arrow", "wait 0.8"]
            lines += [f"click {row}/{cat.name} Item {k}", "wait 0.2"] * min(cat.cap, 3)
        shot = cat.name.lower().replace(" ", "_")
        lines += ["click Grid Home", "wait 0.5", f"expect inside {cat.name} Items {SIXTEEN_BY_NINE_ROOM}",
                  f"screenshot {shot}.png", "click Reset", "wait 2.2",
                  "expect scene playing scene"]
    return "\n".join(lines) + "\n"


# ---- a child's walk through the room ----

# The grid's clicked_sound1 ... 3, which a category's row picks from.
CLICK_SOUNDS = ["click", "pop", "select"]
CATEGORY_SOUNDS = {n: CLICK_SOUNDS[CATEGORY_ROWS[n]["sound"] - 1] for n in STRIP_ORDER}
PLACING_SOUNDS = ["pop", "select", "chime"]   # item k plays number (k - 1) mod 3
WALK_SIZE = (640, 360)
ROOM_INSIDE = window_room(*WALK_SIZE)

WALK_EDGES = [("the left edge", "0 150"), ("the right edge", "639 150"),
              ("the top edge", "320 0"), ("the bar", "320 359")]
WALK_BUTTONS = ["Back", "Home", "Reset", "Back Arrow", "Next Arrow", "Grid Home"]


def bed_drags():
    """The bed (Furniture Item 1) up to its cap, then dragged to each edge, onto the bar and
    onto every button: it ends inside the room, and the next touch takes the bed, not the
    button."""
    bed, button = "Furniture Items/Bed", "click Strips/Furniture Strip/Furniture Item 1"
    inside = f"expect inside Furniture Items {ROOM_INSIDE}"
    lines = ["# the bed up to its cap of 3; the press after it is refused with a muted no"]
    for _ in range(2):
        lines += [button, "wait 0.5", "expect sound sounds/no.wav 0"]
    lines += [button, "wait 0.5", "expect sound sounds/no.wav", "expect sound sounds/pop.wav", "",
              "# the bed dragged to each edge, onto the bar and onto each button: it ends inside "
              "the room"]

    def drag(to):
        return [f"touch-down 1 {bed}", "frames 1", f"touch-move 1 {to}", "frames 1", "touch-up 1",
                "wait 0.4"]

    for what, at in WALK_EDGES:
        lines += [f"# {what}"] + drag(at)
        lines += ["expect sound sounds/pick_up.wav", "expect sound sounds/drop.wav", inside]
    for name in WALK_BUTTONS:
        lines += [f"# onto {name}; the next touch takes the item"] + drag(name)
        lines += ["expect sound sounds/drop.wav", inside, "expect sound sounds/pick_up.wav",
                  f"touch-down 2 {bed}", "frames 1", "touch-up 2", "wait 0.4",
                  "expect sound sounds/pick_up.wav", "expect scene playing scene",
                  f"expect active {bed} true", "expect active Strips/Furniture Strip true"]
    return lines


def tap_where_drawn(cat, item):
    """A tap on the item where its picture is drawn on top, nearest its middle, as a child aims:
    its collider reaches well above a small item, over whatever stands behind it."""
    return [f"tap-drawn {cat} Items/{item.name}"]


def room_walk_script():
    lines = [
        f"# args: --size {WALK_SIZE[0]}x{WALK_SIZE[1]}",
        "# Generated by assets/tools/make_playing_scene.py from its tables; do not edit.",
        "# A child's walk through the room: the doll and the things that answer a tap, every item",
        "# button of every strip (each placement plays its click), a refused press past an item's",
        "# cap, and an item dragged to each edge, onto the bar and onto each button around the",
        "# room. Every item ends inside the room, and a touch on an item dropped near a button",
        "# takes the item, not the button. A small window keeps the run short.",
        "wait 3.1", "click Play", "frames 1", "press Dolls/Doll 2", "release", "frames 3",
        "wait 2.1", "expect scene playing scene", "expect active Dolls/Doll 2 true", "",
        "# the doll hops when tapped", "click Dolls/Doll 2", "wait 0.6",
        f"expect sound sounds/{REACTION_CLIPS[DOLL_REACTION.sound]}.wav",
    ]
    row_page = 0
    names = {c.name: [i.name for i in c.items] for c in OBJECT_CATEGORIES}
    names.update({k.category: [f"{k.prefix} {t.name}" for t in k.textures] for k in TEXTURE_KINDS})
    for cat in STRIP_ORDER:
        lines += ["", f"# {cat.lower()}: every item button, the first page and then the second"]
        want = 0 if STRIP_ORDER.index(cat) < PAGE_SLOTS else 1
        if want != row_page:
            lines += [f"click {'Next' if want else 'Back'} Arrow", "wait 0.5",
                      "expect sound sounds/pop.wav"]
            row_page = want
        strip = strip_path(cat)
        row = button_row_path(cat)
        lines += [f"click main grid/main grid buttons/{cat} Button", "wait 0.3",
                  f"expect active {strip} true", f"expect sound sounds/{CATEGORY_SOUNDS[cat]}.wav"]
        for k, name in enumerate(names[cat], 1):
            if k == PAGE_SLOTS + 1:
                lines += ["click Next Arrow", "wait 0.8", "expect sound sounds/pop.wav"]
            lines += [f"click {row}/{cat} Item {k}", "wait 0.4",
                      f"expect sound sounds/{PLACING_SOUNDS[(k - 1) % 3]}.wav"]
            if name in REACTIONS:
                item = next(i for c in OBJECT_CATEGORIES if c.name == cat for i in c.items
                            if i.name == name)
                lines += tap_where_drawn(cat, item) + ["wait 0.8",
                          f"expect sound sounds/{REACTION_CLIPS[REACTIONS[name].sound]}.wav"]
        lines += ["click Back Arrow", "wait 0.8", "expect sound sounds/pop.wav"]
        if cat == "Furniture":
            lines += [""] + bed_drags()
        lines += ["click Grid Home", "wait 0.3", "expect active main grid true"]
    lines += ["", "# every item of every category is inside the room"]
    lines += [f"expect inside {c.name} Items {ROOM_INSIDE}" for c in OBJECT_CATEGORIES]
    lines += ["screenshot walked.png"]
    return "\n".join(lines) + "\n"


# ---- writing ----

def inline(value):
    return json.dumps(value, separators=(", ", ": "))


def emit_object(obj, indent):
    """One scene object: a key a line, each component on one line, children nested."""
    pad, inner = " " * indent, " " * (indent + 2)
    lines = []
    for key, value in obj.items():
        if key == "components":
            comps = (",\n").join(inner + "  " + inline(c) for c in value)
            lines.append(f'{inner}"components": [\n{comps}\n{inner}]')
        elif key == "children":
            kids = (",\n").join(emit_object(c, indent + 4) for c in value)
            lines.append(f'{inner}"children": [\n{kids}\n{inner}]')
        else:
            lines.append(f"{inner}{json.dumps(key)}: {inline(value)}")
    return pad + "{\n" + ",\n".join(lines) + "\n" + pad + "}"


def scene_text(data):
    body = ",\n".join(emit_object(o, 4) for o in data["objects"])
    return '{\n  "objects": [\n' + body + "\n  ]\n}\n"


def frames_text(frames):
    body = ",\n".join("    " + inline(f) for f in frames)
    return '{\n  "frames": [\n' + body + "\n  ]\n}\n"


def main(argv):
    check_layout()
    outputs = {SCENE_FILE: scene_text(scene()), ITEMS_FILE: frames_text(item_frames()),
               DOLLS_FILE: frames_text(doll_frames()), EVERY_ITEM_SCRIPT: every_item_script(),
               ROOM_WALK_SCRIPT: room_walk_script(),
               EVERY_CATEGORY_SCRIPT: every_category_script()}
    outputs.update({ASSETS / i.picture: shelf_picture(i)
                    for c in OBJECT_CATEGORIES for i in c.items if i.shelf})
    if argv[1:] == ["--check"]:
        stale = [p for p, text in outputs.items()
                 if not p.exists() or p.read_text(encoding="utf-8") != text]
        for p in stale:
            print(f"{p.relative_to(ASSETS.parent)} is not what {Path(argv[0]).name} makes: "
                  f"edit the tables in the script and run it again", file=sys.stderr)
        return 1 if stale else 0
    if argv[1:]:
        print(f"usage: {argv[0]} [--check]", file=sys.stderr)
        return 2
    for p, text in outputs.items():
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
