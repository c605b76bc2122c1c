/*
 * Puts the decoration component types into the registry that the caller passes in, each under a
 * string spelled exactly like its class.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/decoration/item_strips.h"
#include "game/decoration/main_grid_home_button.h"
#include "game/decoration/main_grid_scroll.h"
#include "game/decoration/paged_row.h"

namespace game::decoration {

void register_types(engine::Registry& registry) {
    registry.add<main_grid_scroll>("main_grid_scroll");
    registry.add<main_grid_home_button>("main_grid_home_button");
    // These strings are ordinary literals, so renaming a class leaves its registered name
    // unchanged. The seven strip types are separate classes, each with its own entry.
    registry.add<Kitchen_items_buttons>("Kitchen_items_buttons");
    registry.add<Furniture_items_buttons>("Furniture_items_buttons");
    registry.add<Decoration_items_buttons>("Decoration_items_buttons");
    registry.add<Washroom_items_buttons>("Washroom_items_buttons");
    registry.add<Classroom_items_buttons>("Classroom_items_buttons");
    registry.add<Room_texture_items_buttons>("Room_texture_items_buttons");
    registry.add<Floor_texture_items_buttons>("Floor_texture_items_buttons");
    registry.add<paged_row>("paged_row");
}

} // namespace game::decoration
