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
    if (!is_allowed_to_return) return;
    auto* box = object().get<engine::BoxCollider>();
    if (!box) return; // stays where it was dropped
    box->set_enabled(false);
    returning_ = true;
    const engine::Vec3 target = room ? room->inside(object(), old_position) : old_position;
    // The tween ends quietly, without this callback, if the object is destroyed or the scene
    // changes first; the component lives as long as its object.
    world().tweens().jump_to(object(), target, hop_height, 1, hop_time, [this] { landed(); });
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
