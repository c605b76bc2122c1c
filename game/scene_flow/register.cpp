#include "game/scene_flow/register.h"

#include "engine/registry.h"

namespace game::scene_flow {

void register_types(engine::Registry&) {}

} // namespace game::scene_flow
