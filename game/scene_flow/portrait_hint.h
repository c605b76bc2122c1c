// The hint to turn the device: the game is laid out for a screen held sideways (its room is a
// wide wall and floor, its bar of nine buttons needs the width), so while the window is upright
// every scene shows, over itself dimmed, a picture without words of the device turning. The
// picture's object also takes every touch meant for the scene under it.
//
// portrait_hint shows its `hint` object while the window is taller than wide and hides it
// otherwise, checked every frame, so turning the device back resumes the scene where it was.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

namespace game::scene_flow {

class portrait_hint : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<portrait_hint>& info);

    engine::Object* hint = nullptr; // "hint": shown while the window is upright

    void update() override;
};

} // namespace game::scene_flow
