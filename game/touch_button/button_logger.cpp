/*
 * Logs which of two messages arrived and its number, keeping no state.
 */
#include "game/touch_button/button_logger.h"

#include "engine/world.h"

#include <string>

namespace game::touch_button {

// A button's TouchDown or TouchUp must hold one of these exact strings.
void ButtonLogger::describe(engine::ComponentInfo<ButtonLogger>& info) {
    info.handler("down", &ButtonLogger::down).handler("pressed", &ButtonLogger::pressed);
}

void ButtonLogger::down(int number) {
    world().log("button down " + std::to_string(number));
}

void ButtonLogger::pressed(int number) {
    world().log("button pressed " + std::to_string(number));
}

} // namespace game::touch_button
