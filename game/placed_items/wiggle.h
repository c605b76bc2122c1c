// A short, damped back-and-forth turn about z: the "no" of a refused button and the wiggle of a
// tapped toy.
#pragma once

#include "engine/sequence.h"

namespace engine {
class Object;
}

namespace game::placed_items {

// Turns `object` back and forth around `rest` degrees: `swings` full swings over `seconds` of
// game time, `degrees` at the widest and dying away. It ends at exactly `rest`, also when it is
// cut off (its object hidden or gone); `*running` is true while it runs. Start it from a
// component of the same object.
engine::Sequence wiggle(engine::Object* object, float rest, float degrees, int swings, float seconds,
                        bool* running);

} // namespace game::placed_items
