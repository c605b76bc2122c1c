/*
 * Enters the component types of the placed-item code in the engine's registry, each under a string
 * name. The strings match the class names, but nothing ties the two together: renaming a class
 * leaves its string as it was, and a new component has to be added here by hand.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/item_feedback.h"
#include "game/placed_items/obj_movement.h"
#include "game/placed_items/room_area.h"
#include "game/placed_items/spawning.h"
#include "game/placed_items/tap_reaction.h"

namespace game::placed_items {

void register_types(engine::Registry& registry) {
    registry.add<Drag>("Drag");
    registry.add<Obj_Movement>("Obj_Movement");
    registry.add<item_prefab>("item_prefab");
    registry.add<item_prefab_sprite>("item_prefab_sprite");
    registry.add<item_layer_order_top>("item_layer_order_top");
    registry.add<room_area>("room_area");
    registry.add<room_keep_out>("room_keep_out");
    registry.add<spread_start>("spread_start");
    registry.add<item_feedback>("item_feedback");
    registry.add<item_button_feedback>("item_button_feedback");
    registry.add<tap_reaction>("tap_reaction");
}

} // namespace game::placed_items
