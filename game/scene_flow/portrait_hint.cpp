/*
 * Compares the window's height and width each frame and switches the hint only when its state
 * differs.
 */
#include "game/scene_flow/portrait_hint.h"

#include "engine/backend.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "engine/world.h"

namespace game::scene_flow {

void portrait_hint::describe(engine::ComponentInfo<portrait_hint>& info) {
    info.field("hint", &portrait_hint::hint);
}

void portrait_hint::update() {
    engine::Vec2 screen = world().backend().screen_size();
    // Equal sides, such as 800 by 800, don't count as upright.
    bool upright = screen.y > screen.x;
    if (engine::need(hint, "hint").active_self() != upright) hint->set_active(upright);
}

} // namespace game::scene_flow
