#include "game/placed_items/tap_reaction.h"

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/on_exit.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/wiggle.h"

#include <cmath>

namespace game::placed_items {

namespace {

constexpr std::string_view motion_names[] = {"wiggle", "hop", "spin", "none", "squish"};
constexpr int wiggle_swings = 2;
constexpr float fallback_degrees = 10; // the wiggle of a draggable object asked to hop

} // namespace

std::span<const std::string_view> enum_names(tap_motion) {
    return motion_names;
}

void tap_reaction::describe(engine::ComponentInfo<tap_reaction>& info) {
    info.field("reaction_sound", &tap_reaction::reaction_sound)
        .field("motion", &tap_reaction::motion)
        .field("size", &tap_reaction::size)
        .field("time", &tap_reaction::time)
        .field("glow", &tap_reaction::glow)
        .field("glow_time", &tap_reaction::glow_time)
        .field("rest_angle", &tap_reaction::rest_angle)
        .field("tap_distance", &tap_reaction::tap_distance)
        .field("drag_wobble", &tap_reaction::drag_wobble);
}

// Compares squares, which spares the root: with tap_distance 0.25, a shift of (0.2, 0.1) gives
// 0.05 against 0.0625 and still counts as a tap.
bool tap_reaction::travelled(engine::Vec2 at) const {
    engine::Camera* camera = world().main_camera();
    if (!camera) return false;
    engine::Vec3 p = camera->screen_to_world(at, 10);
    engine::Vec3 d = p - down_at_;
    return d.x * d.x + d.y * d.y > tap_distance * tap_distance;
}

void tap_reaction::pointer_down(const engine::Pointer& pointer) {
    if (pointer_) return; // another pointer has it
    // A pointer handed over to it (an item pulled out of the bar) was a press elsewhere: no tap.
    if (pointer.handed_over) return;
    engine::Camera* camera = world().main_camera();
    if (!camera) return;
    pointer_ = pointer.id;
    down_at_ = camera->screen_to_world(pointer.position, 10);
    moved_ = false;
}

void tap_reaction::pointer_drag(const engine::Pointer& pointer) {
    // Once set, moved_ holds until the next press, so a finger that wanders off and comes back
    // makes no tap.
    if (pointer_ != pointer.id || moved_) return;
    moved_ = travelled(pointer.position);
    // A try to drag what cannot be dragged: it wobbles where it stands.
    if (moved_ && drag_wobble > 0 && !object().get<Drag>() && !wiggling_)
        start(wiggle(&object(), rest_angle, drag_wobble, wiggle_swings, time, &wiggling_));
}

void tap_reaction::pointer_up(const engine::Pointer& pointer) {
    if (pointer_ != pointer.id) return;
    pointer_.reset();
    // The release point is measured too, as the pointer may have moved since the last drag event.
    if (!moved_ && !travelled(pointer.position)) react();
}

void tap_reaction::on_enable() {
    // Shown again, or made as a copy of a reacting object: at rest, unlit.
    if (!wiggling_) {
        engine::Vec3 r = object().rotation();
        object().set_rotation({r.x, r.y, rest_angle});
    }
    if (glow && !lit_) glow->set_active(false);
}

void tap_reaction::on_disable() {
    // A pointer still remembered here would make pointer_down turn away later presses.
    pointer_.reset();
}

void tap_reaction::react() {
    if (!is_active_and_enabled()) return;
    if (reaction_sound) reaction_sound->play();
    tap_motion m = motion;
    float degrees = size;
    if (m == tap_motion::hop && object().get<Drag>()) {
        m = tap_motion::wiggle;
        degrees = fallback_degrees;
    }
    switch (m) {
    case tap_motion::wiggle:
        if (!wiggling_) start(wiggle(&object(), rest_angle, degrees, wiggle_swings, time, &wiggling_));
        break;
    case tap_motion::hop:
    case tap_motion::spin:
        // A hop or spin still running carries on to its end.
        if (world().time() < moving_until_) break;
        moving_until_ = world().time() + time;
        if (m == tap_motion::hop) {
            world().tweens().jump_to(object(), object().world_position(), size, 1, time, {});
        } else {
            engine::Vec3 r = object().rotation();
            object().set_rotation({r.x, r.y, rest_angle});
            engine::TweenSettings settings;
            settings.ease = "easeInOutBack";
            world().tweens().rotate_by(object(), 1, 360 / time, settings);
        }
        break;
    case tap_motion::squish:
        squish_from_ = world().time();
        if (!squishing_) start(squish());
        break;
    case tap_motion::none:
        break;
    }
    if (glow) {
        lit_until_ = world().time() + glow_time;
        if (!lit_) start(light());
    }
}

engine::Sequence tap_reaction::squish() {
    squishing_ = true;
    rest_scale_ = object().local_scale();
    // Back to its size when it ends, also when it is cut off.
    engine::OnExit rest([this] {
        squishing_ = false;
        object().set_local_scale(rest_scale_);
    });
    constexpr float pi = 3.14159265f;
    for (double t = 0; t < time; t = world().time() - squish_from_) {
        object().set_local_scale(rest_scale_ * (1 + size * std::sin(pi * static_cast<float>(t / time))));
        co_await engine::next_frame();
    }
}

engine::Sequence tap_reaction::light() {
    lit_ = true;
    // The glow goes out when the light ends, also when it is cut off.
    engine::OnExit out([this, light = glow] {
        lit_ = false;
        if (light) light->set_active(false);
    });
    glow->set_active(true);
    while (world().time() < lit_until_)
        co_await engine::next_frame();
}

} // namespace game::placed_items
