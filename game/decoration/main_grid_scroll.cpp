/*
 * Pages the category row and opens categories, both through handlers reached by name. One method
 * opens them all: describe() ties each category's handler name to its index, and that index picks
 * the sound, the strip and the arrows' view.
 */
#include "game/decoration/main_grid_scroll.h"

#include "engine/audio.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/decoration/arrows.h"
#include "game/decoration/paging.h"

#include <string>

namespace game::decoration {

namespace {
constexpr double grid_page_seconds = 0.3;
} // namespace

void main_grid_scroll::describe(engine::ComponentInfo<main_grid_scroll>& info) {
    using G = main_grid_scroll;
    for (std::size_t k = 0; k < category_count; ++k)
        info.element(categories[k].grid_field, &G::strips, k);
    info.field("main_grid_grid_off", &G::main_grid_grid_off)
        .field("next_button", &G::next_button)
        .field("back_button", &G::back_button)
        .run("clicked_sound", &G::clicked_sound)
        .handler("maingridscroll1", &G::maingridscroll1);
    for (std::size_t k = 0; k < category_count; ++k)
        info.handler(categories[k].open, &G::open_category, static_cast<int>(k));
}

void main_grid_scroll::maingridscroll1(int move) {
    float x = 0;
    // Any other page number leaves before the lookup, so it cannot fault on a missing row.
    if (!page_target(move, grid_second_page_x, x)) return;
    auto& row = engine::need(world().find("main grid buttons"), "active object \"main grid buttons\"");
    move_row(row, x, grid_page_seconds, object());
}

void main_grid_scroll::open_category(int k) {
    const auto index = static_cast<std::size_t>(k);
    const CategoryRow& row = categories[index];
    const std::string sound = "clicked_sound" + std::to_string(row.sound);
    // The table counts sounds from 1 and the array from 0: sound 3 plays clicked_sound[2].
    engine::need(clicked_sound[static_cast<std::size_t>(row.sound - 1)], sound.c_str()).play();
    engine::need(strips[index], row.grid_field).set_active(true);
    // Hidden only once the strip is shown, so a missing strip faults with the grid still on
    // screen.
    engine::need(main_grid_grid_off, "main_grid_grid_off").set_active(false);
    switch_arrows(next_button, back_button, index);
}

} // namespace game::decoration
