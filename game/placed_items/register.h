#pragma once

namespace engine {
class Registry;
}

namespace game::placed_items {
// Registers this subsystem's component types.
void register_types(engine::Registry& registry);
} // namespace game::placed_items
