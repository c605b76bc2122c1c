/*
 * Registers the button component kinds and the wiring logger with the engine under fixed type
 * names, plus one strip kind per category, named by that category's `arrow_kind`.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/categories.h"
#include "game/touch_button/button_logger.h"
#include "game/touch_button/touch_button.h"

namespace game::touch_button {

void register_types(engine::Registry& registry) {
    registry.add<TouchButton>("TouchButton");
    registry.add<main_grid_scroll_TouchButton>("main_grid_scroll_TouchButton");
    for_each_category([&](auto k) { registry.add<StripTouchButton<k>>(categories[k].arrow_kind); });
    registry.add<ButtonLogger>("ButtonLogger");
}

} // namespace game::touch_button
