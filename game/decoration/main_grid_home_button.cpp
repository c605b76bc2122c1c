/*
 * Turns a press into the return to the grid: optional sound, grid on, seven strips off, arrows
 * last. Each reference is checked just before its use, so a missing one stops the sequence with
 * the earlier steps kept.
 */
#include "game/decoration/main_grid_home_button.h"

#include "engine/audio.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "game/decoration/arrows.h"

#include <string>

namespace game::decoration {

void main_grid_home_button::describe(engine::ComponentInfo<main_grid_home_button>& info) {
    using H = main_grid_home_button;
    info.field("main_grid1", &H::main_grid1)
        .field("main_grid2", &H::main_grid2)
        .field("main_grid3", &H::main_grid3)
        .field("main_grid4", &H::main_grid4)
        .field("main_grid5", &H::main_grid5)
        .field("main_grid6", &H::main_grid6)
        .field("main_grid7", &H::main_grid7)
        .field("main_grid8", &H::main_grid8)
        .field("next_button", &H::next_button)
        .field("back_button", &H::back_button)
        .field("button_clicked_sound", &H::button_clicked_sound);
}

void main_grid_home_button::pointer_down(const engine::Pointer&) {
    auto& grid = engine::need(main_grid1, "main_grid1");
    // Its own flag, not the hierarchy: the sound tells a real return from a strip.
    if (!grid.active_self()) engine::need(button_clicked_sound, "button_clicked_sound").play();
    // Must follow the flag test: showing the grid first would make active_self true and the sound
    // would not play.
    grid.set_active(true);
    engine::Object* strips[] = {main_grid2, main_grid3, main_grid4, main_grid5,
                                main_grid6, main_grid7, main_grid8};
    for (int i = 0; i < 7; ++i) {
        // Index 0 gives main_grid2 and index 6 gives main_grid8, so the array must stay in field
        // order for a fault to name the right one.
        std::string field = "main_grid" + std::to_string(i + 2);
        engine::need(strips[i], field.c_str()).set_active(false);
    }
    switch_arrows(next_button, back_button, View::grid);
}

} // namespace game::decoration
