// main_grid_scroll: the category grid's controller in the playing scene.
//
// It pages the category row ("main grid buttons", found by name at each press) between its two
// pages, 120 local units apart (grid_second_page_x), and opens a category: click sound, the category's strip
// shown, the grid hidden, the arrows switched to that category. It does nothing at scene start or per frame;
// everything happens in handlers the scene's buttons reach by name. It never moves a strip and
// never sets up the starting view: the scene data starts in the grid view.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "game/categories.h"

#include <array>

namespace engine {
class AudioSource;
}

namespace game::decoration {

class main_grid_scroll final : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<main_grid_scroll>& info);

    // Designer fields (scene data keys are the field names); all default to none.
    // The strips, shown when their category opens: element k under row k's `grid_field`.
    std::array<engine::Object*, category_count> strips{};
    engine::Object* main_grid_grid_off = nullptr; // the grid, hidden when a category opens
    engine::Object* next_button = nullptr;        // the arrows, each with a TouchButton kind per view
    engine::Object* back_button = nullptr;
    // "clicked_sound1" ... "clicked_sound3": the category clicks, row k playing its `sound`.
    std::array<engine::AudioSource*, 3> clicked_sound{};

    // Pages the category row: 2 to x grid_second_page_x, 1 to x 0, in 0.3 s; other numbers do
    // nothing.
    void maingridscroll1(int move);

    // Opens category k (answers row k's `open`): click sound, strip shown, grid hidden, arrows to
    // the category; stops at the first missing reference.
    void open_category(int k);
};

} // namespace game::decoration
