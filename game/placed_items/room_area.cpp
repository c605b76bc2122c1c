/*
 * Works out where items may stand in the room and moves them there. The core is `inside`, which
 * shifts an item's collider rectangle into the area, pushes it out of the keep-outs and returns
 * the corrected position without moving anything. `update` applies it to resting items when the
 * view's sides change, and `spread_start` applies it once after spreading a starting place.
 * Rectangles are axis-aligned and in world units, with y upward.
 */
#include "game/placed_items/room_area.h"

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "game/placed_items/drag.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace game::placed_items {

namespace {

struct Rect {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    Rect moved(float dx, float dy) const { return {left + dx, bottom + dy, right + dx, top + dy}; }
};

// Tolerance against float rounding: a rectangle pushed exactly to a zone's edge must not count as
// still overlapping it, nor one clamped to the area's edge as outside.
constexpr float slack = 1e-4f;

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right - slack && b.left < a.right - slack && a.bottom < b.top - slack &&
           b.bottom < a.top - slack;
}

bool within(const Rect& r, const Rect& area) {
    return r.left >= area.left - slack && r.right <= area.right + slack && r.bottom >= area.bottom - slack &&
           r.top <= area.top + slack;
}

// The world rectangle that an object's box collider covers (its outline seen by the camera).
std::optional<Rect> collider_rect(const engine::Object& o) {
    auto* box = o.get<engine::BoxCollider>();
    if (!box) return std::nullopt;
    engine::Mat4 m = o.world_matrix();
    // The rectangle starts inside out, so the first corner sets all four sides.
    constexpr float far = std::numeric_limits<float>::infinity();
    Rect r{far, far, -far, -far};
    // All four corners are needed because the object may be turned: a 2 by 1 box at 90 degrees
    // covers 1 by 2.
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            engine::Vec3 p = m.point(box->center + engine::Vec3{box->size.x * sx, box->size.y * sy, 0});
            r.left = std::min(r.left, p.x);
            r.right = std::max(r.right, p.x);
            r.bottom = std::min(r.bottom, p.y);
            r.top = std::max(r.top, p.y);
        }
    return r;
}

// The shift along one axis that brings [lo, hi] inside [min, max]; centred when it is wider.
float clamp_shift(float lo, float hi, float min, float max) {
    // For example, [2, 8] in [1, 5] shifts by 3 - 5 = -2 to [0, 6], one unit over at each end.
    if (hi - lo > max - min) return (min + max) / 2 - (lo + hi) / 2;
    if (lo < min) return min - lo;
    if (hi > max) return max - hi;
    return 0;
}

} // namespace

void room_area::describe(engine::ComponentInfo<room_area>& info) {
    info.field("bottom_left", &room_area::bottom_left)
        .field("top_right", &room_area::top_right)
        .field("follow_view", &room_area::follow_view)
        .field("view_margin", &room_area::view_margin);
}

engine::Vec2 room_area::sides() const {
    const engine::Camera* camera = follow_view ? world().main_camera() : nullptr;
    if (!camera) return {bottom_left.x, top_right.x};
    float centre = camera->object().world_position().x, half = camera->half_extent().x;
    return {centre - half + view_margin, centre + half - view_margin};
}

void room_area::update() {
    if (!follow_view) return;
    engine::Vec2 now = sides();
    // The first call has no earlier sides to compare with, so it only records them and moves
    // nothing.
    bool moved = last_sides_ && (last_sides_->x != now.x || last_sides_->y != now.y);
    last_sides_ = now;
    if (!moved) return;
    object().scene().walk([this](engine::Object& o) {
        auto* drag = o.get<Drag>();
        // Items tied to another area are left alone, and a held or returning item is skipped so
        // that this does not interfere with its motion.
        if (!drag || drag->room != this || !o.active_in_hierarchy() || drag->held() || drag->returning())
            return;
        o.set_world_position(inside(o, o.world_position(), true));
    });
}

void room_keep_out::describe(engine::ComponentInfo<room_keep_out>& info) {
    info.field("margin", &room_keep_out::margin).field("resting_only", &room_keep_out::resting_only);
}

engine::Vec3 room_area::inside(const engine::Object& object, engine::Vec3 at, bool resting) const {
    // Only the list is kept between calls; each keep-out's active state and box are read afresh
    // below.
    if (!gathered_) {
        gathered_ = true;
        object.scene().walk([this](engine::Object& o) {
            if (auto* k = o.get<room_keep_out>()) keep_outs_.push_back(k);
        });
    }
    const engine::Vec2 x = sides();
    const Rect area{x.x, bottom_left.y, x.y, top_right.y};
    const engine::Vec3 now = object.world_position();
    Rect r = collider_rect(object).value_or(Rect{now.x, now.y, now.x, now.y});
    // The collider is measured where the object stands now, then carried to `at`, which keeps any
    // offset between box and object.
    r = r.moved(at.x - now.x, at.y - now.y);

    float dx = clamp_shift(r.left, r.right, area.left, area.right);
    float dy = clamp_shift(r.bottom, r.top, area.bottom, area.top);
    r = r.moved(dx, dy);

    // Out of each keep-out by the shortest way that stays in the area. A second round settles an
    // item pushed from one keep-out against another.
    for (int round = 0; round < 2; ++round) {
        bool pushed = false;
        for (const room_keep_out* k : keep_outs_) {
            if (!k->is_active_and_enabled() || (k->resting_only && !resting)) continue;
            auto zone = collider_rect(k->object());
            if (!zone) continue;
            Rect z{zone->left - k->margin, zone->bottom - k->margin, zone->right + k->margin,
                   zone->top + k->margin};
            if (!overlap(r, z)) continue;
            // Left, right, down, up. With r spanning x 2 to 3 and z starting at x 2.5, the left
            // push is -0.5.
            const float pushes[4][2] = {
                {z.left - r.right, 0}, {z.right - r.left, 0}, {0, z.bottom - r.top}, {0, z.top - r.bottom}};
            const float* best = nullptr;
            for (const auto& p : pushes) {
                // An item larger than the area passes this for no push, so it stays centred even
                // over a keep-out.
                if (!within(r.moved(p[0], p[1]), area)) continue;
                if (!best || std::abs(p[0]) + std::abs(p[1]) < std::abs(best[0]) + std::abs(best[1]))
                    best = p;
            }
            if (!best) continue; // no way out inside the area: the area wins
            r = r.moved(best[0], best[1]);
            dx += best[0];
            dy += best[1];
            pushed = true;
        }
        if (!pushed) break;
    }
    return {at.x + dx, at.y + dy, at.z};
}

void spread_start::describe(engine::ComponentInfo<spread_start>& info) {
    info.field("room_area", &spread_start::room)
        .field("layout_half_width", &spread_start::layout_half_width)
        .field("spread", &spread_start::spread);
}

void spread_start::on_enable() {
    if (spread) return;
    const engine::Camera* camera = world().main_camera();
    // Leaving before `spread` is set lets a later enable try again.
    if (!camera || layout_half_width <= 0) return;
    spread = true;
    const float centre = camera->object().world_position().x;
    // Never below 1, so a narrower view pulls nothing inward. A half extent of 10 over a layout
    // half width of 8 gives 1.25: an item 4 units from the centre goes to 5.
    const float k = std::max(1.0f, camera->half_extent().x / layout_half_width);
    engine::Vec3 at = object().world_position();
    at.x = centre + (at.x - centre) * k;
    object().set_world_position(room ? room->inside(object(), at, true) : at);
}

} // namespace game::placed_items
