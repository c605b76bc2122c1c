// The categories of the decoration screen, from one table.
//
// game/categories.json has a row per category, in the order of the category row; the build turns
// it into game/category_table.h (in the build tree), and assets/tools/make_playing_scene.py reads
// it to build the playing scene. The components of a category (its strip controller, the arrows'
// TouchButton kind that pages it, the grid's field and handler that open it) are made by looping
// over the rows, so a new category is a row of the table plus its art and its scene data. Names are
// the scene data's, letter for letter, irregular ones included.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace game {

struct CategoryRow {
    const char* name;       // "Room Texture": the scene's "Room Texture Strip", "... Spawner"
    const char* strip;      // type name of the strip controller
    const char* grid_field; // main_grid_scroll's field naming the strip
    const char* open;       // main_grid_scroll's handler that opens the category
    int sound;              // which of main_grid_scroll's clicked_sound1 ... 3 the opening plays
    const char* arrow_kind; // type name of the arrows' TouchButton kind that pages the strip
    const char* paging;     // the strip's paging handler, sent with 2 (next) or 1 (back)
    const char* paged_row;  // the row that moves, found by name at each press; null: the strip
    float second_page_x;    // local x of the strip's second page; the first is 0
    const char* click_log;  // the strip's click_on_button log line; null: no such handler
};

} // namespace game

// item_count (the items of a category, and the references and handlers of a spawner),
// grid_second_page_x (the category row's second page) and `categories`, the rows.
#include "game/category_table.h"

namespace game {

inline constexpr std::size_t category_count = categories.size();

// The row whose `name` is `name`; category_count when none is (a compile error where a constant
// is needed, as an array bound or a template argument).
constexpr std::size_t category_index(std::string_view name) {
    for (std::size_t k = 0; k < category_count; ++k)
        if (categories[k].name == name) return k;
    return category_count;
}

// Calls f(std::integral_constant<std::size_t, K>{}) for each row K in order: for the components
// that are a type of their own per category.
template <class F> constexpr void for_each_category(F&& f) {
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (f(std::integral_constant<std::size_t, K>{}), ...);
    }
    (std::make_index_sequence<category_count>{});
}

} // namespace game
