/*
 * Adds the decoration screen's component types to the registry under their names.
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
    // k is used as a template argument, so it has to be a compile-time constant; a plain loop
    // index would not do.
    for_each_category([&](auto k) { registry.add<BasicItemStrip<k>>(categories[k].strip); });
    registry.add<paged_row>("paged_row");
}

} // namespace game::decoration
