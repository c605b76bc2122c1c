/*
 * Converts between window pixels and world positions, and tests rays against boxes. Both
 * directions share the same two steps: the window is reduced to its safe part, then the camera's
 * half extent is worked out for that part's aspect. The pixel-to-world methods read the backend
 * and the object's position on each call, while a ScreenMap keeps a copy and must be taken again
 * once the camera, its object or the window changes. The box test works on its own, from a ray and
 * the object's matrix.
 */
#include "engine/camera.h"

#include "engine/backend.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"

#include <algorithm>
#include <limits>

namespace engine {

void Camera::describe(ComponentInfo<Camera>& info) {
    info.field("main", &Camera::main)
        .field("toolkit", &Camera::toolkit)
        .field("orthographic", &Camera::orthographic)
        // A view of nothing would divide by zero, one of a continent costs a huge frame.
        .field("size", &Camera::size, 0.01, 10'000)
        .field("min_half_width", &Camera::min_half_width, 0, 10'000)
        .field("field_of_view", &Camera::field_of_view, 1, 179);
}

namespace {

// The part of the window inside its safe edges: centre and half size in pixels, never empty.
struct SafePart {
    Vec2 centre, half;
};

SafePart safe_part(Vec2 screen, ScreenInsets in) {
    // The room is raised to 0 because std::clamp needs its upper bound no lower than its lower
    // one, which a window of zero size would break.
    auto side = [](float inset, float room) { return std::clamp(inset, 0.0f, std::max(room, 0.0f)); };
    float left = side(in.left, screen.x - 1), right = side(in.right, screen.x - 1 - left);
    float top = side(in.top, screen.y - 1), bottom = side(in.bottom, screen.y - 1 - top);
    Vec2 half{std::max(screen.x - left - right, 1.0f) / 2, std::max(screen.y - top - bottom, 1.0f) / 2};
    return {{left + half.x, top + half.y}, half};
}

SafePart safe_part(const Backend& backend) {
    return safe_part(backend.screen_size(), backend.insets());
}

// Window pixel to view coordinates, y up: [-1, 1] across the safe part, beyond it outside.
Vec2 to_view(Vec2 pixel, const SafePart& safe) {
    return {(pixel.x - safe.centre.x) / safe.half.x, (safe.centre.y - pixel.y) / safe.half.y};
}

// The camera's half_extent() inside `safe`.
Vec2 half_extent_in(const Camera& camera, const SafePart& safe) {
    float aspect = safe.half.x / safe.half.y;
    // In perspective this is the extent at depth 1, about 0.577 for 60 degrees; callers multiply
    // or divide by depth themselves.
    float half_h = camera.orthographic ? camera.size : std::tan(camera.field_of_view * 0.5f * deg_to_rad);
    float half_w = half_h * aspect;
    // Height grows along with width so the scale stays equal on both axes: a 400 x 800 safe part
    // with size 5 gives 2.5 by 5, and a minimum of 4 turns that into 4 by 8.
    if (camera.orthographic && half_w < camera.min_half_width) {
        half_w = camera.min_half_width;
        half_h = half_w / aspect;
    }
    return {half_w, half_h};
}

} // namespace

Vec2 Camera::half_extent() const {
    return half_extent_in(*this, safe_part(world().backend()));
}

// An orthographic ray starts at the point under the pixel and runs parallel to z; a perspective
// one starts at the eye. The direction has unit length, so distances along it are world units.
Ray Camera::screen_ray(Vec2 pixel) const {
    Vec2 v = to_view(pixel, safe_part(world().backend()));
    Vec2 half = half_extent();
    Vec3 eye = object().world_position();
    if (orthographic) return {{eye.x + v.x * half.x, eye.y + v.y * half.y, eye.z}, {0, 0, 1}};
    return {eye, normalized({v.x * half.x, v.y * half.y, 1})};
}

Vec3 Camera::screen_to_world(Vec2 pixel, float depth) const {
    Vec2 v = to_view(pixel, safe_part(world().backend()));
    Vec2 half = half_extent();
    Vec3 eye = object().world_position();
    if (orthographic) return {eye.x + v.x * half.x, eye.y + v.y * half.y, eye.z + depth};
    // Depth counts along z, not along the slanted ray, so the sideways offset scales with it.
    return {eye.x + v.x * half.x * depth, eye.y + v.y * half.y * depth, eye.z + depth};
}

Vec2 Camera::world_to_screen(Vec3 p) const {
    return screen_map()(p);
}

Camera::ScreenMap Camera::screen_map() const {
    return screen_map(world().backend().screen_size(), world().backend().insets());
}

// Takes the window from its arguments alone, but still reads the object's world position.
Camera::ScreenMap Camera::screen_map(Vec2 screen, ScreenInsets insets) const {
    SafePart safe = safe_part(screen, insets);
    return {object().world_position(), half_extent_in(*this, safe), safe.centre, safe.half, orthographic};
}

Vec2 Camera::ScreenMap::operator()(Vec3 p) const {
    Vec3 d = p - eye;
    float vx = d.x / half.x, vy = d.y / half.y;
    if (!orthographic) {
        // A point level with the eye or behind it is treated as just in front, which avoids
        // dividing by zero and keeps it from being mirrored through the centre.
        float z = d.z > 1e-6f ? d.z : 1e-6f;
        vx /= z;
        vy /= z;
    }
    return {centre.x + vx * pixels_half.x, centre.y - vy * pixels_half.y};
}

void BoxCollider::describe(ComponentInfo<BoxCollider>& info) {
    info.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

// Narrows the stretch of the ray that lies between each pair of faces, axis by axis; the box is
// hit if some stretch survives all three. A ray from z -10 along +z into a unit box at the origin
// keeps 9.5 to 10.5 and returns 9.5.
std::optional<float> BoxCollider::raycast(const Ray& ray, float max_distance) const {
    // Into the box's own space, where it is axis-aligned; distances stay those of the world ray.
    Mat4 to_local = object().world_matrix().inverse();
    Vec3 o = to_local.point(ray.origin);
    // Left unnormalized on purpose: in a box scaled by 2 the direction halves along with the
    // offsets, so t still measures the world ray.
    Vec3 d = to_local.vector(ray.direction);
    Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // Starting at 0 rules out boxes behind the origin and makes a ray that begins inside the box
    // return 0.
    float t_min = 0, t_max = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
                his[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        // A negative size puts lo above hi, so the faces are sorted first.
        float l = std::min(los[a], his[a]), h = std::max(los[a], his[a]);
        // Parallel to these faces the ray never crosses them: it misses if it starts outside them,
        // otherwise this axis sets no limit.
        if (std::abs(ds[a]) < 1e-12f) {
            if (os[a] < l || os[a] > h) return std::nullopt;
            continue;
        }
        float t0 = (l - os[a]) / ds[a], t1 = (h - os[a]) / ds[a];
        // A ray heading down the axis enters through the high face, so the two crossings swap.
        if (t0 > t1) std::swap(t0, t1);
        t_min = std::max(t_min, t0);
        t_max = std::min(t_max, t1);
        if (t_min > t_max) return std::nullopt;
    }
    if (t_min > max_distance) return std::nullopt;
    return t_min;
}

// The defaults are set first, so a sprite that has no frame also ends with the unit box; any
// earlier centre offset is lost.
void BoxCollider::fit_to_object() {
    center = {};
    size = {1, 1, 1};
    if (auto* s = object().get<Sprite>())
        if (auto* f = s->frame()) size = {f->size.x, f->size.y, 1};
}

} // namespace engine
