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

constexpr std::array<const char*, 3> sound_names = {"clicked_sound1", "clicked_sound2", "clicked_sound3"};

// The references and the handlers, the same for all three components.
template <class T> void describe_items(engine::ComponentInfo<T>& info, void (T::*handler)(int)) {
    info.run("item_prefab_", &T::items).handler_run("item_", handler, item_count);
}

template <class T> void describe_sounds(engine::ComponentInfo<T>& info) {
    info.field(sound_names[0], &T::clicked_sound1)
        .field(sound_names[1], &T::clicked_sound2)
        .field(sound_names[2], &T::clicked_sound3);
}

template <class T> engine::Object& reference(const T& self, int k) {
    const std::string name = "item_prefab_" + std::to_string(k);
    return engine::need(self.items[static_cast<std::size_t>(k - 1)], name.c_str());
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
    describe_items(info, &item_prefab::place);
    info.field("max_item_limit_number", &item_prefab::max_item_limit_number);
    describe_sounds(info);
    info.field("refused_sound", &item_prefab::refused_sound);
}

std::int32_t item_prefab::presses(int k) const {
    if (k < 1 || k > item_count) return 0;
    return counters_[static_cast<std::size_t>(k - 1)];
}

engine::Object* item_prefab::item(int k) const {
    if (k < 1 || k > item_count) return nullptr;
    return items[static_cast<std::size_t>(k - 1)];
}

void item_prefab::place(int k) {
    std::int32_t& presses = counters_[static_cast<std::size_t>(k - 1)];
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
    describe_items(info, &item_prefab_sprite::place);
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
    describe_items(info, &item_layer_order_top::lift);
}

void item_layer_order_top::lift(int k) {
    // The count comes first: a missing item or canvas leaves it moved on.
    ++item_prefab::order;
    engine::Object& item = reference(*this, k);
    engine::need(item.get<engine::Canvas>(), "Canvas on the item").order = item_prefab::order;
}

} // namespace game::placed_items
