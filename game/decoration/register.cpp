#include "game/decoration/register.h"

#include "engine/registry.h"

namespace game::decoration {

void register_types(engine::Registry&) {}

} // namespace game::decoration
