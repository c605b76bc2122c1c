/*
 * Compares the screen's sides each frame to switch the hint, then fits its backdrop and content to
 * the camera's current view, so a resized window is followed too.
 */
#include "game/scene_flow/portrait_hint.h"

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "engine/world.h"

#include <algorithm>

namespace game::scene_flow {

void portrait_hint::describe(engine::ComponentInfo<portrait_hint>& info) {
    info.field("hint", &portrait_hint::hint)
        .field("backdrop", &portrait_hint::backdrop)
        .field("content", &portrait_hint::content)
        .field("content_size", &portrait_hint::content_size);
}

void portrait_hint::update() {
    engine::Vec2 screen = world().backend().screen_size();
    // A square window counts as sideways.
    bool upright = screen.y > screen.x;
    if (engine::need(hint, "hint").active_self() != upright) hint->set_active(upright);
    const engine::Camera* camera = world().main_camera();
    if (!upright || !camera) return;
    // The view's size in world units, a little more for rounding at the edges.
    const engine::Vec2 half = camera->half_extent();
    const float w = 2 * half.x + 0.1f, h = 2 * half.y + 0.1f;
    if (backdrop) backdrop->set_local_scale({w, h, 1});
    // A zero or negative size would spoil the division, so the content then keeps its scale.
    if (content && content_size.x > 0 && content_size.y > 0) {
        constexpr float fill = 0.85f;
        // The tighter side decides: a 6.1 by 10.1 view and 6 by 9 content give 0.85 * 1.017, about
        // 0.86.
        const float k = fill * std::min(w / content_size.x, h / content_size.y);
        content->set_local_scale({k, k, 1});
    }
}

} // namespace game::scene_flow
