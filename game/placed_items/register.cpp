#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/obj_movement.h"
#include "game/placed_items/spawning.h"

namespace game::placed_items {

void register_types(engine::Registry& registry) {
    registry.add<Drag>("Drag");
    registry.add<Obj_Movement>("Obj_Movement");
    registry.add<item_prefab>("item_prefab");
    registry.add<item_prefab_sprite>("item_prefab_sprite");
    registry.add<item_layer_order_top>("item_layer_order_top");
}

} // namespace game::placed_items
