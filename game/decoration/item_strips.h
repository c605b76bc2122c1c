// The seven strip controllers: one per category, each paging its row of item buttons between two
// pages when the arrows (switched to its category) send its paging handler.
//
// They are one design: BasicItemStrip over a category tag whose table row holds what differs (the
// handler name, which row moves, the second page's x, the click_on_button log line). Each
// instantiation is a component type of its own, registered under the category's name. They have no
// designer fields and no state: a strip's page is its row's local x, kept by the scene object, so
// it survives the strip being hidden. The item buttons on the rows belong to the spawners.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace game::decoration {

struct StripRow {
    const char* paging_handler; // message name the arrows send, with 2 (next) or 1 (back)
    const char* row_object;     // the row found by name at each press; null: the controller's object
    float second_page_x;        // local x of the second page; the first is 0
    const char* click_log;      // click_on_button's log line; null: no such handler
};

// Every row pages in this time (twice the category row's, for four to five times the distance).
inline constexpr double strip_page_seconds = 0.6;

// Pages the strip of `controller` as `row` says; other numbers than 1 and 2 do nothing.
void page_strip(engine::Component& controller, const StripRow& row, int move);
// Writes the row's click_on_button line to the debug log.
void log_click(engine::Component& controller, const StripRow& row);

template <class Category> class BasicItemStrip final : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<BasicItemStrip>& info) {
        info.handler(Category::row.paging_handler, &BasicItemStrip::page);
        if (Category::row.click_log) info.handler("click_on_button", &BasicItemStrip::click_on_button);
    }
    void page(int move) { page_strip(*this, Category::row, move); }
    // A handler a scene button may name: one log line, nothing on screen.
    void click_on_button() { log_click(*this, Category::row); }
};

namespace categories {
struct Kitchen {
    static constexpr StripRow row{"Kitchen_items_scroll", "Kitchen_items_scroll_grid", -585, nullptr};
};
struct Furniture {
    static constexpr StripRow row{"Furniture_items_buttons_scroll", nullptr, -465, "working for ahead"};
};
struct Decoration {
    static constexpr StripRow row{"Decoration_items_buttons_scroll", nullptr, -465, "working for ahead"};
};
struct Washroom {
    static constexpr StripRow row{"Washroom_items_buttons_scroll", nullptr, -465, "working for ahead"};
};
struct Classroom {
    static constexpr StripRow row{"Classroom_items_buttons_scroll", nullptr, -465, "working for ahead"};
};
struct RoomTexture {
    static constexpr StripRow row{"Room_texture_items_buttons_scroll", nullptr, -465, "working for ahead"};
};
struct FloorTexture {
    static constexpr StripRow row{"Floor_textures_items_btn_scroll", nullptr, -465, "worki222222"};
};
} // namespace categories

using Kitchen_items_buttons = BasicItemStrip<categories::Kitchen>;
using Furniture_items_buttons = BasicItemStrip<categories::Furniture>;
using Decoration_items_buttons = BasicItemStrip<categories::Decoration>;
using Washroom_items_buttons = BasicItemStrip<categories::Washroom>;
using Classroom_items_buttons = BasicItemStrip<categories::Classroom>;
using Room_texture_items_buttons = BasicItemStrip<categories::RoomTexture>;
using Floor_texture_items_buttons = BasicItemStrip<categories::FloorTexture>;

} // namespace game::decoration
