#include "game/placed_items/spawning.h"

#include "engine/camera.h"
#include "engine/fault.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/item_feedback.h"

#include <array>
#include <string>

namespace game::placed_items {

namespace {

template <class T>
constexpr std::array<engine::Object * T::*, item_count> references = {
    &T::item_prefab_1, &T::item_prefab_2,  &T::item_prefab_3, &T::item_prefab_4,
    &T::item_prefab_5, &T::item_prefab_6,  &T::item_prefab_7, &T::item_prefab_8,
    &T::item_prefab_9, &T::item_prefab_10, &T::item_prefab_11};

template <class T>
constexpr std::array<void (T::*)(), item_count> handlers = {&T::item_1, &T::item_2,  &T::item_3, &T::item_4,
                                                            &T::item_5, &T::item_6,  &T::item_7, &T::item_8,
                                                            &T::item_9, &T::item_10, &T::item_11};

constexpr std::array<const char*, item_count> reference_names = {
    "item_prefab_1", "item_prefab_2", "item_prefab_3", "item_prefab_4",  "item_prefab_5", "item_prefab_6",
    "item_prefab_7", "item_prefab_8", "item_prefab_9", "item_prefab_10", "item_prefab_11"};

constexpr std::array<const char*, 3> sound_names = {"clicked_sound1", "clicked_sound2", "clicked_sound3"};

// The eleven references and the eleven handlers, the same for all three components.
template <class T> void describe_items(engine::ComponentInfo<T>& info) {
    for (int i = 0; i < item_count; ++i)
        info.field(reference_names[i], references<T>[i]);
    for (int i = 0; i < item_count; ++i)
        info.handler("item_" + std::to_string(i + 1), handlers<T>[i]);
}

template <class T> void describe_sounds(engine::ComponentInfo<T>& info) {
    info.field(sound_names[0], &T::clicked_sound1)
        .field(sound_names[1], &T::clicked_sound2)
        .field(sound_names[2], &T::clicked_sound3);
}

template <class T> engine::Object& reference(const T& self, int k) {
    return engine::need(self.*references<T>[k - 1], reference_names[k - 1]);
}

// Handler k's click: sound player ((k - 1) mod 3) + 1.
template <class T> void click(const T& self, int k) {
    constexpr std::array<engine::AudioSource * T::*, 3> sounds = {&T::clicked_sound1, &T::clicked_sound2,
                                                                  &T::clicked_sound3};
    int s = (k - 1) % 3;
    engine::need(self.*sounds[s], sound_names[s]).play();
}

// A full copy of the template where it stands, as it is.
void copy_of(engine::World& world, const engine::Object& original) {
    engine::Object& copy = world.instantiate(original);
    // A template copied while it hops back after a drag has its collider off until it lands. The
    // landing switches only the template's back on, so the copy would stay ungrabbable for ever.
    if (auto* drag = original.get<Drag>(); drag && drag->returning())
        if (auto* box = copy.get<engine::BoxCollider>()) box->set_enabled(true);
    // A template copied while a finger holds it is drawn above everything for as long as it is
    // held; the copy, at rest, takes its place in the drawing order (and its layer) under that lift.
    if (auto* feedback = original.get<item_feedback>())
        if (auto* canvas = copy.get<engine::Canvas>()) {
            if (auto order = feedback->resting_order()) canvas->order = *order;
            if (auto layer = feedback->resting_layer()) canvas->layer = *layer;
        }
}

} // namespace

void item_prefab::describe(engine::ComponentInfo<item_prefab>& info) {
    describe_items(info);
    info.field("max_item_limit_number", &item_prefab::max_item_limit_number);
    describe_sounds(info);
    info.field("refused_sound", &item_prefab::refused_sound);
}

std::int32_t item_prefab::*item_prefab::counter(int k) {
    static constexpr std::array<std::int32_t item_prefab::*, item_count> counters = {
        &item_prefab::mini_item_limit_number1, &item_prefab::mini_item_limit_number2,
        &item_prefab::mini_item_limit_number3, &item_prefab::mini_item_limit_number4,
        &item_prefab::mini_item_limit_number5, &item_prefab::mini_item_limit_number6,
        &item_prefab::mini_item_limit_number7, &item_prefab::mini_item_limit_number8,
        &item_prefab::mini_item_limit_number9, &item_prefab::mini_item_limit_number10,
        &item_prefab::mini_item_limit_number11};
    return counters[k - 1];
}

std::int32_t item_prefab::presses(int k) const {
    if (k < 1 || k > item_count) return 0;
    return this->*counter(k);
}

engine::Object* item_prefab::item(int k) const {
    if (k < 1 || k > item_count) return nullptr;
    return this->*references<item_prefab>[k - 1];
}

void item_prefab::place(int k) {
    std::int32_t& presses = this->*counter(k);
    // A refused press must not sound like a placement: with a refused sound it plays that alone.
    const bool refused = presses >= max_item_limit_number;
    if (refused && refused_sound)
        refused_sound->play();
    else
        click(*this, k);
    ++presses;
    // Raised before the comparison: with a cap of N, presses 1 to N are accepted.
    if (refused) return;
    engine::Object& item = reference(*this, k);
    copy_of(world(), item);
    item.set_active(true);
    ++order;
    engine::need(item.get<engine::Canvas>(), "Canvas on the template").order = order;
}

void item_prefab_sprite::describe(engine::ComponentInfo<item_prefab_sprite>& info) {
    describe_items(info);
    describe_sounds(info);
}

void item_prefab_sprite::place(int k) {
    click(*this, k);
    engine::Object& item = reference(*this, k);
    copy_of(world(), item);
    item.set_active(true);
    ++order;
    engine::need(item.get<engine::Sprite>(), "Sprite on the template").order = order;
}

void item_layer_order_top::describe(engine::ComponentInfo<item_layer_order_top>& info) {
    describe_items(info);
}

void item_layer_order_top::lift(int k) {
    // The count comes first: a missing item or canvas leaves it moved on.
    ++item_prefab::order;
    engine::Object& item = reference(*this, k);
    engine::need(item.get<engine::Canvas>(), "Canvas on the item").order = item_prefab::order;
}

} // namespace game::placed_items
