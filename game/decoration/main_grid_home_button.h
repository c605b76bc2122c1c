// main_grid_home_button: the home button of the playing scene, from a strip back to the grid.
//
// It acts when a pointer goes down on its own object's collider (the engine's pointer event, not a
// TouchButton press): click sound if the grid was hidden, grid shown, every strip hidden, arrows to
// the grid. It answers no message and resets no position: the row and every strip keep their page.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace engine {
class AudioSource;
}

namespace game::decoration {

class main_grid_home_button final : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<main_grid_home_button>& info);

    // Designer fields (scene data keys are the field names); all default to none.
    engine::Object* main_grid1 = nullptr; // the grid, shown
    engine::Object* main_grid2 = nullptr; // main_grid2 … main_grid8: the strips, hidden in this order
    engine::Object* main_grid3 = nullptr;
    engine::Object* main_grid4 = nullptr;
    engine::Object* main_grid5 = nullptr;
    engine::Object* main_grid6 = nullptr;
    engine::Object* main_grid7 = nullptr;
    engine::Object* main_grid8 = nullptr;
    engine::Object* next_button = nullptr;
    engine::Object* back_button = nullptr;
    engine::AudioSource* button_clicked_sound = nullptr; // played only when coming back from a strip

    void pointer_down(const engine::Pointer&) override;
};

} // namespace game::decoration
