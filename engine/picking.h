// Which picture is drawn over which, and which thing a touch goes to: one rule for both, so that
// the thing that takes a touch is always the one drawn on top under the finger.
//
// Drawing order: every drawn picture has a key (DrawKey), and a higher key is drawn over a lower
// one. The layer comes first (what a thing is: the room's backdrop, what hangs on its wall, what
// lies on its floor, what stands there, the controls in front), then the order within the layer: a
// sprite outside any canvas stands at its own sprite `order`, a sprite on a canvas (on the canvas's
// object or below it) at the canvas's `order`; on a tie a free sprite is under a canvas, the
// sprites of one canvas are sorted among themselves by their sprite order, and otherwise earlier
// pictures of the scene (in tree order) are under later ones. World::draw_list sorts by it.
//
// Touches: a pointer going down goes to the object whose own picture is drawn under the finger,
// the topmost drawn there by the same key, of the objects whose box collider the ray meets; only
// where no such picture is drawn does the nearest collider take it (so a small item keeps a
// generous collider without taking taps meant for what is drawn under the finger). World's
// pointer events, TouchButton's presses and the parents' gate all ask World::target_at.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace engine {

class Canvas;
class Sprite;

struct DrawKey {
    std::int64_t layer = 0;
    std::int64_t order = 0;      // the canvas's order, or the free sprite's own
    std::uint32_t in_canvas = 0; // 1 on a canvas
    std::int64_t sub = 0;        // the sprite's order within its canvas
    std::uint32_t tree = 0;      // the picture's place in tree order
    auto operator<=>(const DrawKey&) const = default;
};

// The key of `sprite`, drawn on `canvas` (null: on none), the `tree`-th picture in tree order.
DrawKey draw_key(const Sprite& sprite, const Canvas* canvas, std::uint32_t tree);

// Under every picture: the rank of a collider whose object draws nothing.
inline constexpr DrawKey under_everything{std::numeric_limits<std::int64_t>::min(), 0, 0, 0, 0};

// One collider under a pointer.
struct PickHit {
    float distance = 0; // along the ray
    DrawKey rank;       // its own picture's key (under_everything without one)
    bool drawn = false; // its picture is drawn under the finger
};
// The index of the hit the touch goes to, none for no hits: of the drawn ones the one on top;
// without any, the nearest, and of those met at one distance the one on top.
std::optional<std::size_t> pick(const std::vector<PickHit>& hits);

} // namespace engine
