// The strip controllers: one per category, each paging its row of item buttons between two pages
// when the arrows (switched to its category) send its paging handler.
//
// They are one design: BasicItemStrip over the number of a row of game/categories.h, which holds
// what differs (the handler name, which row moves, the second page's x, the click_on_button log
// line). Each instantiation is a component type of its own, registered under the row's `strip`
// name. They have no designer fields and no state: a strip's page is its row's local x, kept by
// the scene object, so it survives the strip being hidden. The item buttons on the rows belong to
// the spawners.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "game/categories.h"

#include <cstddef>

namespace game::decoration {

// Every row pages in this time (twice the category row's, for four to five times the distance).
inline constexpr double strip_page_seconds = 0.6;

// Pages the strip of `controller` as `row` says; other numbers than 1 and 2 do nothing.
void page_strip(engine::Component& controller, const CategoryRow& row, int move);
// Writes the row's click_on_button line to the debug log.
void log_click(engine::Component& controller, const CategoryRow& row);

template <std::size_t K> class BasicItemStrip final : public engine::Component {
  public:
    static constexpr const CategoryRow& row = categories[K];

    static void describe(engine::ComponentInfo<BasicItemStrip>& info) {
        info.handler(row.paging, &BasicItemStrip::page);
        if (row.click_log) info.handler("click_on_button", &BasicItemStrip::click_on_button);
    }
    void page(int move) { page_strip(*this, row, move); }
    // A handler a scene button may name: one log line, nothing on screen.
    void click_on_button() { log_click(*this, row); }
};

} // namespace game::decoration
