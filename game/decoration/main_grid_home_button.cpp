/*
 * Returns the screen from a strip to the grid on a pointer down. References are checked only as
 * each step needs them, so a missing one stops the press there and the earlier steps stay done.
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
    info.field("main_grid1", &H::main_grid1);
    // The numbering starts at 2 because main_grid1 is the grid: k = 0 gives "main_grid2".
    for (std::size_t k = 0; k < category_count; ++k)
        info.element("main_grid" + std::to_string(k + 2), &H::strips, k);
    info.field("next_button", &H::next_button)
        .field("back_button", &H::back_button)
        .field("button_clicked_sound", &H::button_clicked_sound)
        .field("home_again_sound", &H::home_again_sound);
}

void main_grid_home_button::pointer_down(const engine::Pointer&) {
    auto& grid = engine::need(main_grid1, "main_grid1");
    // Its own flag, not the hierarchy: the sound tells a real return from a strip.
    if (!grid.active_self())
        engine::need(button_clicked_sound, "button_clicked_sound").play();
    else if (home_again_sound)
        home_again_sound->play();
    // Must follow the choice of sound, which reads the grid's flag as it stood before this press.
    grid.set_active(true);
    for (std::size_t k = 0; k < category_count; ++k) {
        std::string field = "main_grid" + std::to_string(k + 2);
        engine::need(strips[k], field.c_str()).set_active(false);
    }
    switch_arrows(next_button, back_button, grid_view);
}

} // namespace game::decoration
