/*
 * Gives each kind of touch button, and the logger that can receive their messages, a name in the
 * registry.
 */
#include "game/platform/registration.h"

#include "engine/registry.h"
#include "game/touch_button/button_logger.h"
#include "game/touch_button/touch_button.h"

namespace game::touch_button {

void register_types(engine::Registry& registry) {
    // The button kinds are instantiations of one template, so a new kind needs a tag, an alias and
    // a line here.
    registry.add<TouchButton>("TouchButton");
    registry.add<main_grid_scroll_TouchButton>("main_grid_scroll_TouchButton");
    // The endings differ between kinds, 1 here, 2 on the next and none on the others, so a name
    // can't be derived from the pattern.
    registry.add<Kitchen_items_buttons_TouchButton1>("Kitchen_items_buttons_TouchButton1");
    registry.add<Furniture_items_buttons_TouchButton2>("Furniture_items_buttons_TouchButton2");
    registry.add<Decoration_items_buttons_TouchButton>("Decoration_items_buttons_TouchButton");
    registry.add<Classroom_items_buttons_TouchButton>("Classroom_items_buttons_TouchButton");
    registry.add<Washroom_items_buttons_TouchButton>("Washroom_items_buttons_TouchButton");
    registry.add<Room_texture_items_buttons_TouchButton>("Room_texture_items_buttons_TouchButton");
    registry.add<Floor_texture_buttons_TouchButton>("Floor_texture_buttons_TouchButton");
    registry.add<ButtonLogger>("ButtonLogger");
}

} // namespace game::touch_button
