#include "game/placed_items/register.h"

#include "engine/registry.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/obj_movement.h"

namespace game::placed_items {

void register_types(engine::Registry& registry) {
    registry.add<Drag>("Drag");
    registry.add<Obj_Movement>("Obj_Movement");
}

} // namespace game::placed_items
