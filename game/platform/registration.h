// The game's binding to the engine: every component type of the game, registered in one place.
#pragma once

namespace engine {
class Registry;
}

namespace game {

// Registers the engine's own types and every subsystem's types.
void register_all(engine::Registry& registry);

} // namespace game
