// How the room answers a child's finger on its items, by listening and never by taking part:
//
//   item_feedback         on a placed item: it listens to the item's Drag notifications. Taken
//                         up, the item lifts (a little larger, its shadow shown, drawn above
//                         everything of the room while it is held) with a soft pick-up sound;
//                         let go, it settles back into its layer, the newest there (a pick-up
//                         counts on the shared counter), with a drop sound after a drag. On an
//                         item that answers a tap (tap_reaction) the pick-up sound waits until
//                         the finger has travelled: a tap plays the reaction alone.
//                         pop() is the short grow-in of an item that has just been placed.
//   item_button_feedback  on an item button: it listens to the button's completed presses and
//                         reads the spawner's answer. An accepted press pops the item that the
//                         spawner showed and lifted; a press refused because the item's cap is
//                         reached shakes the button (the spawner plays its "no"). A press whose
//                         pointer leaves the button upward, into the room, takes the item out:
//                         the press gives its pointer up and completes as a tap would (the same
//                         click, cap and "no"), and the item the spawner showed goes under the
//                         pointer, which goes on dragging it (it hops back, where it hops back, to
//                         where the tap would have placed it).
//
// A copy of an item (each later placement makes one) carries its own item_feedback and starts
// at rest, also when the template was copied in the middle of a lift or a pop.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "game/touch_button/touch_button.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class SpriteCollection;
}

namespace game::placed_items {

class Drag;

class item_feedback : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_feedback>& info);

    engine::AudioSource* pick_up_sound = nullptr; // "pick_up_sound": a finger takes the item
    engine::AudioSource* drop_sound = nullptr;    // "drop_sound": the finger lets go
    // "shadow_collection", "shadow_sprite": the picture of the shadow shown under the item while
    // it is held, stretched to the item's collider; none without them.
    const engine::SpriteCollection* shadow_collection = nullptr;
    std::string shadow_sprite;
    float lift = 1.08f; // "lift": scale factor while held
    // "held_layer": the drawing layer of the item's canvas while it is held, over everything of the
    // room (the doll's too); let go, it is back in its own layer.
    std::int32_t held_layer = 0;
    // "rest_scale": the item's local scale at rest; (0, 0, 0), the default, takes its scale when it
    // is first shown.
    engine::Vec3 rest_scale;

    // Grows the item in from 0.8 of its size, with a slight overshoot, over about 0.2 s.
    void pop();
    // The item is placed straight into a finger (pulled out of the bar): its next pick-up is the
    // placement's, which its click has answered already, so it plays no pick-up sound.
    void placed_into_finger() { quiet_pick_up_ = true; }
    // While the item is held above the others: its canvas order under the lift, which a copy of
    // it takes.
    std::optional<std::int32_t> resting_order() const;
    // The same for its layer.
    std::optional<std::int32_t> resting_layer() const { return rest_layer_; }

    void scene_start() override;
    void on_enable() override;

  private:
    void picked_up();
    void moved();
    void dropped();
    // Keeps the held item's canvas above the shared counter (a placement or lift meanwhile gives
    // out a new value, which becomes its resting order), and puts it back when it is let go.
    void keep_on_top();
    void settle_order();
    void scale_to(float factor, double seconds);
    bool held() const;
    // The shadow child, made on the item's first lift: most placed items are never lifted, and a
    // room holds many of them.
    engine::Object* shadow(bool make);
    Drag* drag_ = nullptr;
    bool reacts_ = false;    // it answers a tap itself: the pick-up sound waits for a drag
    bool travelled_ = false; // the held item has gone further than a tap: a drag
    bool quiet_pick_up_ = false;
    std::optional<std::int32_t> rest_order_;
    std::optional<std::int32_t> rest_layer_;
    std::int32_t held_order_ = 0;
};

class item_button_feedback : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_button_feedback>& info);

    float shake_degrees = 12; // "shake_degrees": widest turn of the shake
    float shake_time = 0.35f; // "shake_time": seconds

    void scene_start() override;
    void update() override;

  private:
    void pressed(touch_button::TouchButton& button);
    // Takes the item out with a press that has left the button upward, if one has.
    void pull_out(touch_button::TouchButton& button);
    bool shaking_ = false;
};

} // namespace game::placed_items
