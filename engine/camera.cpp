#include "engine/camera.h"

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

Vec2 Camera::half_extent() const {
    Vec2 screen = world().backend().screen_size();
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    float half_h = orthographic ? size : std::tan(field_of_view * 0.5f * deg_to_rad);
    float half_w = half_h * aspect;
    if (orthographic && half_w < min_half_width) {
        half_w = min_half_width;
        half_h = half_w / aspect;
    }
    return {half_w, half_h};
}

// Window pixel to normalised view coordinates in [-1, 1], y up.
static Vec2 to_view(Vec2 pixel, Vec2 screen) {
    return {screen.x > 0 ? pixel.x / screen.x * 2 - 1 : 0, screen.y > 0 ? 1 - pixel.y / screen.y * 2 : 0};
}

Ray Camera::screen_ray(Vec2 pixel) const {
    Vec2 v = to_view(pixel, world().backend().screen_size());
    Vec2 half = half_extent();
    Vec3 eye = object().world_position();
    if (orthographic) return {{eye.x + v.x * half.x, eye.y + v.y * half.y, eye.z}, {0, 0, 1}};
    return {eye, normalized({v.x * half.x, v.y * half.y, 1})};
}

Vec3 Camera::screen_to_world(Vec2 pixel, float depth) const {
    Vec2 v = to_view(pixel, world().backend().screen_size());
    Vec2 half = half_extent();
    Vec3 eye = object().world_position();
    if (orthographic) return {eye.x + v.x * half.x, eye.y + v.y * half.y, eye.z + depth};
    return {eye.x + v.x * half.x * depth, eye.y + v.y * half.y * depth, eye.z + depth};
}

Vec2 Camera::world_to_screen(Vec3 p) const {
    return screen_map()(p);
}

Camera::ScreenMap Camera::screen_map() const {
    return {object().world_position(), half_extent(), world().backend().screen_size(), orthographic};
}

Vec2 Camera::ScreenMap::operator()(Vec3 p) const {
    Vec3 d = p - eye;
    float vx = d.x / half.x, vy = d.y / half.y;
    if (!orthographic) {
        float z = d.z > 1e-6f ? d.z : 1e-6f;
        vx /= z;
        vy /= z;
    }
    return {(vx + 1) * 0.5f * screen.x, (1 - vy) * 0.5f * screen.y};
}

void BoxCollider::describe(ComponentInfo<BoxCollider>& info) {
    info.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

std::optional<float> BoxCollider::raycast(const Ray& ray, float max_distance) const {
    // Into the box's own space, where it is axis-aligned; distances stay those of the world ray.
    Mat4 to_local = object().world_matrix().inverse();
    Vec3 o = to_local.point(ray.origin);
    Vec3 d = to_local.vector(ray.direction);
    Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float t_min = 0, t_max = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
                his[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        float l = std::min(los[a], his[a]), h = std::max(los[a], his[a]);
        if (std::abs(ds[a]) < 1e-12f) {
            if (os[a] < l || os[a] > h) return std::nullopt;
            continue;
        }
        float t0 = (l - os[a]) / ds[a], t1 = (h - os[a]) / ds[a];
        if (t0 > t1) std::swap(t0, t1);
        t_min = std::max(t_min, t0);
        t_max = std::min(t_max, t1);
        if (t_min > t_max) return std::nullopt;
    }
    if (t_min > max_distance) return std::nullopt;
    return t_min;
}

void BoxCollider::fit_to_object() {
    center = {};
    size = {1, 1, 1};
    if (auto* s = object().get<Sprite>())
        if (auto* f = s->frame()) size = {f->size.x, f->size.y, 1};
}

} // namespace engine
