// main_grid_home_button: the home button of the playing scene, from a strip back to the grid.
//
// It acts when a pointer goes down on its own object's collider (the engine's pointer event, not a
// TouchButton press): click sound if the grid was hidden (`home_again_sound` if it was shown), grid
// shown, every strip hidden, arrows to the grid. It answers no message and resets no position: the row and
// every strip keep their page.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "game/categories.h"

#include <array>

namespace engine {
class AudioSource;
}

namespace game::decoration {

class main_grid_home_button final : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<main_grid_home_button>& info);

    // Designer fields (scene data keys are the field names); all default to none.
    engine::Object* main_grid1 = nullptr; // the grid, shown
    // "main_grid2" ... : the strips, one per category in the table's order, hidden in this order.
    std::array<engine::Object*, category_count> strips{};
    engine::Object* next_button = nullptr;
    engine::Object* back_button = nullptr;
    engine::AudioSource* button_clicked_sound = nullptr; // played only when coming back from a strip
    // "home_again_sound": played when the grid is already shown, so that this press too is
    // answered (its squish is the object's tap_reaction); none: silent.
    engine::AudioSource* home_again_sound = nullptr;

    void pointer_down(const engine::Pointer&) override;
};

} // namespace game::decoration
