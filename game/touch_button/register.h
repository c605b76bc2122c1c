#pragma once

namespace engine {
class Registry;
}

namespace game::touch_button {
// Registers this subsystem's component types.
void register_types(engine::Registry& registry);
} // namespace game::touch_button
