#include "game/placed_items/drag.h"

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/placed_items/room_area.h"

#include <algorithm>

namespace game::placed_items {

namespace {
constexpr float hop_height = 1.5f; // world units
constexpr double hop_time = 0.5;   // seconds
// The smaller hop of a thing let go where it may not rest.
constexpr float aside_height = 0.5f;
constexpr double aside_time = 0.3;
} // namespace

Notification::Token Notification::add(std::function<void()> listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
}

void Notification::remove(Token token) {
    std::erase_if(listeners_, [&](const auto& l) { return l.first == token; });
}

void Notification::raise() const {
    // A copy, so listeners that add or remove listeners do not disturb this round.
    auto round = listeners_;
    for (auto& l : round)
        if (l.second) l.second();
}

void Drag::describe(engine::ComponentInfo<Drag>& info) {
    info.field("is_allowed_to_return", &Drag::is_allowed_to_return)
        .field("old_position", &Drag::old_position)
        .field("screenPoint", &Drag::screenPoint)
        .field("offset", &Drag::offset)
        .field("room_area", &Drag::room)
        .handler("_rem_event_function", &Drag::_rem_event_function);
}

void Drag::_rem_event_function() {
    ActionMoveEvent.raise();
}

void Drag::pointer_down(const engine::Pointer& pointer) {
    if (holder_) return; // another pointer has it
    holder_ = pointer.id;
    engine::Camera* camera = world().main_camera();
    if (!camera) return; // nothing changes without a camera
    engine::Vec3 at = object().world_position();
    engine::Vec3 pointer_world = camera->screen_to_world(pointer.position, screenPoint.z);
    offset = at - pointer_world;
    ActionDownEvent.raise();
    // Read again: a listener may have moved the object.
    old_position = object().world_position();
}

void Drag::pointer_drag(const engine::Pointer& pointer) {
    if (holder_ != pointer.id) return;
    engine::Camera* camera = world().main_camera();
    if (!camera) return;
    object().set_world_position(camera->screen_to_world(pointer.position, screenPoint.z) + offset);
    ActionMoveEvent.raise();
    if (room) object().set_world_position(room->inside(object(), object().world_position()));
}

void Drag::pointer_up(const engine::Pointer& pointer) {
    if (holder_ != pointer.id) return;
    holder_.reset();
    ActionUpEvent.raise();
    auto* box = object().get<engine::BoxCollider>();
    if (!is_allowed_to_return) {
        // Let go where it may not rest (behind the doll): a small hop out of the way.
        if (!room || !box) return;
        // Only the keep-outs that let nothing rest count here: the drag steps have seen to the
        // rest (asked again now, the lifted item's size would move it by a hair).
        const engine::Vec3 here = object().world_position();
        const engine::Vec3 carried = room->inside(object(), here, false);
        const engine::Vec3 free = room->inside(object(), here, true);
        if (free.x == carried.x && free.y == carried.y) return;
        hop(*box, free, aside_height, aside_time);
        return;
    }
    if (!box) return; // stays where it was dropped
    hop(*box, room ? room->inside(object(), old_position, true) : old_position, hop_height, hop_time);
}

void Drag::hop(engine::BoxCollider& box, engine::Vec3 target, float height, double seconds) {
    box.set_enabled(false);
    returning_ = true;
    // The tween ends quietly, without this callback, if the object is destroyed or the scene
    // changes first; the component lives as long as its object.
    world().tweens().jump_to(object(), target, height, 1, seconds, [this] { landed(); });
}

void Drag::on_disable() {
    // A hidden object gets no pointer up: it is free again when it is shown.
    holder_.reset();
}

void Drag::landed() {
    returning_ = false;
    if (object().destroyed()) return;
    if (auto* box = object().get<engine::BoxCollider>()) box->set_enabled(true);
}

} // namespace game::placed_items
