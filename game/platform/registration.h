// The game's binding to the engine: every component type of the game, registered in one place.
#pragma once

namespace engine {
class Registry;
}

namespace game {

// Registers the engine's own types and every subsystem's types.
void register_all(engine::Registry& registry);

// Each subsystem registers its own component types (in its register.cpp).
namespace scene_flow {
void register_types(engine::Registry& registry);
}
namespace touch_button {
void register_types(engine::Registry& registry);
}
namespace decoration {
void register_types(engine::Registry& registry);
}
namespace placed_items {
void register_types(engine::Registry& registry);
}

} // namespace game
