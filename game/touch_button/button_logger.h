// ButtonLogger: a receiver for checking a button's wiring without the game's handlers.
//
// Scene data can point a button's `TouchDown` / `TouchUp` at it; each handler writes one line to
// the debug log with the number the message carried (0 without one). It does nothing else.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace game::touch_button {

class ButtonLogger : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<ButtonLogger>& info);

    // "button down N"
    void down(int number);
    // "button pressed N"
    void pressed(int number);
};

} // namespace game::touch_button
