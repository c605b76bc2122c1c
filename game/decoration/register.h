#pragma once

namespace engine {
class Registry;
}

namespace game::decoration {
// Registers this subsystem's component types.
void register_types(engine::Registry& registry);
} // namespace game::decoration
