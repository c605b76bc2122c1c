#include "game/placed_items/register.h"

#include "engine/registry.h"

namespace game::placed_items {

void register_types(engine::Registry&) {}

} // namespace game::placed_items
