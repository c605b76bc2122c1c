/*
 * Links a component to its world and turns changes of its enabled flag into hook calls. It reads
 * the object and info pointers unchecked, so both must be set before these methods are used.
 */
#include "engine/component.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

World& Component::world() const {
    return object_->world();
}

const std::string& Component::type_name() const {
    return info_->name;
}

bool Component::is_active_and_enabled() const {
    return enabled_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is kept even when the object is inactive or the scene not live; just the hooks
    // are skipped.
    if (!object_->active_in_hierarchy() || !object_->scene().live()) return;
    if (enabled) {
        world().guarded(*this, "on_enable", [&] { on_enable(); });
        world().queue_setup(*this);
    } else {
        world().guarded(*this, "on_disable", [&] { on_disable(); });
    }
}

void Component::start(Sequence sequence) {
    if (!object_->active_in_hierarchy()) return; // like the object, its sequences are not running
    world().scheduler().start(this, std::move(sequence));
}

} // namespace engine
