#include "game/touch_button/register.h"

#include "engine/registry.h"

namespace game::touch_button {

void register_types(engine::Registry&) {}

} // namespace game::touch_button
