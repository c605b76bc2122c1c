// The hint to turn the device: the game is laid out for a screen held sideways (its room is a
// wide wall and floor, its bar of nine buttons needs the width), so while the window is upright
// every scene shows, over itself dimmed, a picture without words of the device turning. The
// picture's object also takes every touch meant for the scene under it.
//
// portrait_hint shows its `hint` object while the window is taller than wide and hides it
// otherwise, checked every frame, so turning the device back resumes the scene where it was.
// While it shows, the hint fills the window whatever its shape: its `backdrop` (a picture one unit
// square) is stretched over the whole view, and its `content` (the turning device) is scaled to
// fill most of the view, `content_size` world units at scale 1.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace game::scene_flow {

class portrait_hint : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<portrait_hint>& info);

    engine::Object* hint = nullptr;     // "hint": shown while the window is upright
    engine::Object* backdrop = nullptr; // "backdrop": stretched over the view; none: left alone
    engine::Object* content = nullptr;  // "content": scaled to fill the view; none: left alone
    // "content_size": its widest and its height at scale 1 (the device turned sideways is as wide
    // as it was tall), world units.
    engine::Vec3 content_size{6, 9, 0};

    void update() override;
};

} // namespace game::scene_flow
