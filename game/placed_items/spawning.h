// Placing items into the room and lifting them to the front.
//
// Three components, each answering `item_1` ... `item_11` (item_count, from game/categories.h;
// reached by name from the item buttons; handler k works on reference k, and an integer argument is
// dropped):
//   item_prefab          plays a click (a press past the cap its `refused_sound` instead, when
//                        set), counts the press against `max_item_limit_number`, copies
//                        template k, shows the template and lifts its canvas above everything
//                        placed or lifted before, by the process-wide counter `order`.
//   item_prefab_sprite   the same for sprite items, without a cap and with a sprite order counter
//                        of its own per component.
//   item_layer_order_top lifts item k's canvas by the shared counter and does nothing else.
// None of them does anything at scene start or per frame. A missing reference stops the handler at
// the step that needs it (engine::Fault); the steps before stay done.
#pragma once

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/registry.h"
#include "game/categories.h"

#include <array>
#include <cstdint>

namespace game::placed_items {

class item_prefab : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_prefab>& info);

    // "item_prefab_1" ... "item_prefab_11" are elements 0 ... 10: the templates; each carries a Canvas.
    std::array<engine::Object*, item_count> items{};
    std::int32_t max_item_limit_number = 0; // "max_item_limit_number": accepted presses per item
    // "clicked_sound1" ... "clicked_sound3": handler k plays number ((k - 1) mod 3) + 1.
    engine::AudioSource* clicked_sound1 = nullptr;
    engine::AudioSource* clicked_sound2 = nullptr;
    engine::AudioSource* clicked_sound3 = nullptr;
    // "refused_sound": played instead of the click by a press past the cap; none: the click plays
    // on every press.
    engine::AudioSource* refused_sound = nullptr;

    // The shared canvas drawing-order counter: it belongs to the process, so it carries on across
    // scene loads. Only ever goes up by one per placement or lift.
    static inline std::int32_t order = 2000;
    // Back to 2000, as in a fresh process. For tests only: the game never lowers it.
    static void reset_order() { order = 2000; }

    // Press counter k (1 to item_count), as the handlers left it.
    std::int32_t presses(int k) const;
    // Template k (1 to item_count), or null.
    engine::Object* item(int k) const;

    // Handler k (1 to item_count).
    void place(int k);

  private:
    // Press counters, not scene data: they start at 0 with the component and only go up.
    std::array<std::int32_t, item_count> counters_{};
};

class item_prefab_sprite : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_prefab_sprite>& info);

    // "item_prefab_1" ... "item_prefab_11" are elements 0 ... 10: the templates; each carries a Sprite.
    std::array<engine::Object*, item_count> items{};
    engine::AudioSource* clicked_sound1 = nullptr; // "clicked_sound1" ... "clicked_sound3"
    engine::AudioSource* clicked_sound2 = nullptr;
    engine::AudioSource* clicked_sound3 = nullptr;

    // Handler k (1 to item_count).
    void place(int k);

  private:
    // Sprite drawing order given out last; per component, so it begins again with each scene.
    std::int32_t order = 1;
};

class item_layer_order_top : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_layer_order_top>& info);

    // "item_prefab_1" ... "item_prefab_11" are elements 0 ... 10: the items it lifts; each carries a Canvas.
    std::array<engine::Object*, item_count> items{};

    // Handler k (1 to item_count).
    void lift(int k);
};

} // namespace game::placed_items
