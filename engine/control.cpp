/*
 * Sends a configured message either on the press or on a release over the same object. The release
 * is tested with a new ray from the main camera, so without one no click is sent.
 */
#include "engine/control.h"

#include "engine/world.h"

namespace engine {

void MessageControl::describe(ComponentInfo<MessageControl>& info) {
    info.field("target", &MessageControl::target)
        .message_field("message", &MessageControl::message, &MessageControl::target)
        .field("argument", &MessageControl::argument)
        .field("on_down", &MessageControl::on_down);
}

void MessageControl::pointer_down(const Pointer&) {
    if (on_down) fire();
}

void MessageControl::pointer_up(const Pointer& p) {
    if (on_down) return;
    // A click: released over the object it went down on.
    Camera* cam = world().main_camera();
    if (!cam) return;
    auto hit = world().raycast(cam->screen_ray(p.position), std::numeric_limits<float>::infinity());
    // Objects are compared, not colliders, so a hit on another collider of this object still
    // counts.
    if (hit && &hit->collider->object() == &object()) fire();
}

void MessageControl::fire() {
    // An unbound control does nothing rather than raise a fault.
    if (!target || message.empty()) return;
    world().send(*target, message, argument != 0 ? std::optional<std::int32_t>(argument) : std::nullopt);
}

} // namespace engine
