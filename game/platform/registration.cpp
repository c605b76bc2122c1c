/*
 * Passes one registry to the engine's types first, then to each game subsystem in turn.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"

namespace game {

void register_all(engine::Registry& registry) {
    engine::register_engine_types(registry);
    scene_flow::register_types(registry);
    touch_button::register_types(registry);
    decoration::register_types(registry);
    placed_items::register_types(registry);
}

} // namespace game
