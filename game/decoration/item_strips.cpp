/*
 * Carries out the work for every strip controller type: each one passes itself and its category
 * row, and the row decides which object slides and what is logged.
 */
#include "game/decoration/item_strips.h"

#include "engine/fault.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/decoration/paging.h"

#include <string>

namespace game::decoration {

void page_strip(engine::Component& controller, const CategoryRow& row, int move) {
    float x = 0;
    if (!page_target(move, row.second_page_x, x)) return;
    engine::Object* moving = &controller.object();
    // Looked up at each press; a row without a name slides the controller's own object.
    if (row.paged_row) {
        std::string what = std::string("active object \"") + row.paged_row + "\"";
        moving = &engine::need(controller.world().find(row.paged_row), what.c_str());
    }
    // The completion goes to the controller's object even when another object moves.
    move_row(*moving, x, strip_page_seconds, controller.object());
}

void log_click(engine::Component& controller, const CategoryRow& row) {
    if (row.click_log) controller.world().log(row.click_log);
}

} // namespace game::decoration
