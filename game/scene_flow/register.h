#pragma once

namespace engine {
class Registry;
}

namespace game::scene_flow {
// Registers this subsystem's component types.
void register_types(engine::Registry& registry);
} // namespace game::scene_flow
