// tap_reaction: a thing in the room that answers a tap with a small motion and a sound of its
// own (the doll hops, the duck wiggles and squeaks, the lamp lights up, the globe spins).
//
// A tap is a pointer that goes down on the object's collider and comes up again without having
// travelled more than `tap_distance`; a drag is no tap, so a draggable item still drags, and a thing
// that cannot be dragged may answer the try with a wobble (`drag_wobble`). Only the first pointer
// on the object counts, as for Drag. Motions return to the object's rest pose, also
// when they are cut off; a copy of an object starts at rest with its glow off.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

#include <optional>
#include <span>
#include <string_view>

namespace game::placed_items {

// wiggle: a damped turn back and forth (`size` degrees at the widest); hop: a jump on the spot
// (`size` units high; an object that can be dragged wiggles 10 degrees instead, since its hop back
// owns its position); spin: one full turn; none: only the sound and the glow; squish: a quick grow
// and back, as a button does (`size` the growth, 0.1 for a tenth).
enum class tap_motion { wiggle, hop, spin, none, squish };
std::span<const std::string_view> enum_names(tap_motion);

class tap_reaction : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<tap_reaction>& info);

    engine::AudioSource* reaction_sound = nullptr; // "reaction_sound": played on every tap
    tap_motion motion = tap_motion::wiggle;        // "motion"
    float size = 10;                // "size": degrees (wiggle), world units (hop) or the growth (squish)
    float time = 0.45f;             // "time": seconds the motion takes
    engine::Object* glow = nullptr; // "glow": shown for `glow_time` after a tap
    float glow_time = 1.5f;         // "glow_time": seconds
    float rest_angle = 0;           // "rest_angle": degrees about z at rest
    float tap_distance = 0.25f;     // "tap_distance": world units
    // "drag_wobble": degrees; an object that cannot be dragged answers a finger that travels on it
    // (a try to drag it) by wobbling this much, and stays. 0, the default: no answer.
    float drag_wobble = 0;

    void pointer_down(const engine::Pointer& pointer) override;
    void pointer_drag(const engine::Pointer& pointer) override;
    void pointer_up(const engine::Pointer& pointer) override;
    void on_enable() override;
    void on_disable() override;

    // Plays the reaction now, as a tap does.
    void react();

  private:
    bool travelled(engine::Vec2 at) const;
    engine::Sequence light();
    engine::Sequence squish();

    std::optional<int> pointer_;
    engine::Vec3 down_at_;
    bool moved_ = false;
    bool wiggling_ = false;
    bool lit_ = false;
    double lit_until_ = 0;
    double moving_until_ = 0; // game time at which a hop or spin ends
    bool squishing_ = false;
    double squish_from_ = 0; // game time of the latest squish: a tap meanwhile starts it again
    engine::Vec3 rest_scale_;
};

} // namespace game::placed_items
