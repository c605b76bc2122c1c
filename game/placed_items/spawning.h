// Placing items into the room and lifting them to the front.
//
// Three components, each answering `item_1` ... `item_11` (reached by name from the item buttons;
// handler k works on reference k, and an integer argument is dropped):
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

#include <cstdint>

namespace game::placed_items {

inline constexpr int item_count = 11;

class item_prefab : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_prefab>& info);

    // "item_prefab_1" ... "item_prefab_11": the templates; each carries a Canvas.
    engine::Object* item_prefab_1 = nullptr;
    engine::Object* item_prefab_2 = nullptr;
    engine::Object* item_prefab_3 = nullptr;
    engine::Object* item_prefab_4 = nullptr;
    engine::Object* item_prefab_5 = nullptr;
    engine::Object* item_prefab_6 = nullptr;
    engine::Object* item_prefab_7 = nullptr;
    engine::Object* item_prefab_8 = nullptr;
    engine::Object* item_prefab_9 = nullptr;
    engine::Object* item_prefab_10 = nullptr;
    engine::Object* item_prefab_11 = nullptr;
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

    // Press counter k (1 to 11), as the handlers left it.
    std::int32_t presses(int k) const;
    // Template k (1 to 11), or null.
    engine::Object* item(int k) const;

    void item_1() { place(1); }
    void item_2() { place(2); }
    void item_3() { place(3); }
    void item_4() { place(4); }
    void item_5() { place(5); }
    void item_6() { place(6); }
    void item_7() { place(7); }
    void item_8() { place(8); }
    void item_9() { place(9); }
    void item_10() { place(10); }
    void item_11() { place(11); }

  private:
    void place(int k);

    // Press counters, not scene data: they start at 0 with the component and only go up.
    std::int32_t mini_item_limit_number1 = 0;
    std::int32_t mini_item_limit_number2 = 0;
    std::int32_t mini_item_limit_number3 = 0;
    std::int32_t mini_item_limit_number4 = 0;
    std::int32_t mini_item_limit_number5 = 0;
    std::int32_t mini_item_limit_number6 = 0;
    std::int32_t mini_item_limit_number7 = 0;
    std::int32_t mini_item_limit_number8 = 0;
    std::int32_t mini_item_limit_number9 = 0;
    std::int32_t mini_item_limit_number10 = 0;
    std::int32_t mini_item_limit_number11 = 0;
    static std::int32_t item_prefab::*counter(int k);
};

class item_prefab_sprite : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_prefab_sprite>& info);

    // "item_prefab_1" ... "item_prefab_11": the templates; each carries a Sprite.
    engine::Object* item_prefab_1 = nullptr;
    engine::Object* item_prefab_2 = nullptr;
    engine::Object* item_prefab_3 = nullptr;
    engine::Object* item_prefab_4 = nullptr;
    engine::Object* item_prefab_5 = nullptr;
    engine::Object* item_prefab_6 = nullptr;
    engine::Object* item_prefab_7 = nullptr;
    engine::Object* item_prefab_8 = nullptr;
    engine::Object* item_prefab_9 = nullptr;
    engine::Object* item_prefab_10 = nullptr;
    engine::Object* item_prefab_11 = nullptr;
    engine::AudioSource* clicked_sound1 = nullptr; // "clicked_sound1" ... "clicked_sound3"
    engine::AudioSource* clicked_sound2 = nullptr;
    engine::AudioSource* clicked_sound3 = nullptr;

    void item_1() { place(1); }
    void item_2() { place(2); }
    void item_3() { place(3); }
    void item_4() { place(4); }
    void item_5() { place(5); }
    void item_6() { place(6); }
    void item_7() { place(7); }
    void item_8() { place(8); }
    void item_9() { place(9); }
    void item_10() { place(10); }
    void item_11() { place(11); }

  private:
    void place(int k);

    // Sprite drawing order given out last; per component, so it begins again with each scene.
    std::int32_t order = 1;
};

class item_layer_order_top : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<item_layer_order_top>& info);

    // "item_prefab_1" ... "item_prefab_11": the items it lifts; each carries a Canvas.
    engine::Object* item_prefab_1 = nullptr;
    engine::Object* item_prefab_2 = nullptr;
    engine::Object* item_prefab_3 = nullptr;
    engine::Object* item_prefab_4 = nullptr;
    engine::Object* item_prefab_5 = nullptr;
    engine::Object* item_prefab_6 = nullptr;
    engine::Object* item_prefab_7 = nullptr;
    engine::Object* item_prefab_8 = nullptr;
    engine::Object* item_prefab_9 = nullptr;
    engine::Object* item_prefab_10 = nullptr;
    engine::Object* item_prefab_11 = nullptr;

    void item_1() { lift(1); }
    void item_2() { lift(2); }
    void item_3() { lift(3); }
    void item_4() { lift(4); }
    void item_5() { lift(5); }
    void item_6() { lift(6); }
    void item_7() { lift(7); }
    void item_8() { lift(8); }
    void item_9() { lift(9); }
    void item_10() { lift(10); }
    void item_11() { lift(11); }

  private:
    void lift(int k);
};

} // namespace game::placed_items
