#include "game/placed_items/item_feedback.h"

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/room_area.h"
#include "game/placed_items/spawning.h"
#include "game/placed_items/tap_reaction.h"
#include "game/placed_items/wiggle.h"
#include "game/touch_button/touch_button.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace game::placed_items {

namespace {

constexpr float pop_from = 0.8f;
constexpr double pop_time = 0.22;
constexpr double lift_time = 0.1;
constexpr double settle_time = 0.18;
constexpr const char* shadow_name = "Shadow";
// How far above the shared counter a held item's canvas stands: placements made while it is held
// (a few in a frame at most) stay under it until the next drag step lifts it again.
constexpr std::int32_t held_margin = 100;
// How far an item without a tap reaction goes with the finger before the touch counts as a drag
// (world units; as tap_reaction's default).
constexpr float tap_travel = 0.25f;

// The item number k of a spawner handler name "item_k", or 0.
int item_number(std::string_view handler) {
    constexpr std::string_view prefix = "item_";
    if (handler.substr(0, prefix.size()) != prefix) return 0;
    handler.remove_prefix(prefix.size());
    int k = 0;
    auto [end, ec] = std::from_chars(handler.data(), handler.data() + handler.size(), k);
    if (ec != std::errc() || end != handler.data() + handler.size() || k < 1 || k > item_count) return 0;
    return k;
}

} // namespace

void item_feedback::describe(engine::ComponentInfo<item_feedback>& info) {
    info.field("pick_up_sound", &item_feedback::pick_up_sound)
        .field("drop_sound", &item_feedback::drop_sound)
        .field("shadow_collection", &item_feedback::shadow_collection)
        .field("shadow_sprite", &item_feedback::shadow_sprite)
        .field("lift", &item_feedback::lift)
        .field("held_layer", &item_feedback::held_layer)
        .field("rest_scale", &item_feedback::rest_scale);
}

void item_feedback::scene_start() {
    // A copy comes with the template's rest scale; only the first of a line takes its own.
    if (rest_scale == engine::Vec3{}) rest_scale = object().local_scale();
    drag_ = object().get<Drag>();
    if (!drag_) return;
    drag_->ActionDownEvent.add([this] { picked_up(); });
    drag_->ActionMoveEvent.add([this] { moved(); });
    drag_->ActionUpEvent.add([this] { dropped(); });
}

void item_feedback::on_enable() {
    // Shown (or just made as a copy) and not in a finger: at rest, without its shadow.
    if (held()) return;
    settle_order();
    travelled_ = false;
    object().set_local_scale(rest_scale);
    if (engine::Object* s = shadow(false)) s->set_active(false);
}

engine::Object* item_feedback::shadow(bool make) {
    if (engine::Object* s = object().child(shadow_name)) return s;
    if (!make || !shadow_collection) return nullptr;
    // The item's outline: its picture, else its collider.
    auto* own = object().get<engine::Sprite>();
    const engine::SpriteCollection::Frame* picture = own ? own->frame() : nullptr;
    auto* box = object().get<engine::BoxCollider>();
    if (!picture && !box) return nullptr;
    const engine::Vec3 size = picture ? engine::Vec3{picture->size.x, picture->size.y, 0} : box->size;
    const engine::Vec3 centre = picture ? engine::Vec3{} : box->center;
    const int id = shadow_collection->id_of(shadow_sprite);
    const engine::SpriteCollection::Frame* frame = shadow_collection->frame(id);
    if (!frame || frame->size.x <= 0 || frame->size.y <= 0) return nullptr;
    engine::Object& s = object().scene().create(shadow_name, &object());
    s.set_active(false);
    // Under the item's bottom edge, a little narrower than the item, flat.
    const float depth = std::clamp(0.18f * size.x, 0.15f, 0.5f);
    s.set_local_position({centre.x, centre.y - size.y / 2, 0});
    s.set_local_scale({0.9f * size.x / frame->size.x, depth / frame->size.y, 1});
    auto& sprite = s.add<engine::Sprite>();
    sprite.collection = shadow_collection;
    sprite.sprite_id = id;
    if (own) sprite.order = own->order - 1;
    return &s;
}

bool item_feedback::held() const {
    return drag_ && drag_->held();
}

void item_feedback::scale_to(float factor, double seconds) {
    engine::TweenSettings settings;
    settings.time = seconds;
    settings.ease = "easeOutBack";
    world().tweens().scale_to(object(), rest_scale * factor, settings);
}

void item_feedback::pop() {
    if (!is_active_and_enabled() || held()) return;
    object().set_local_scale(rest_scale * pop_from);
    scale_to(1, pop_time);
}

void item_feedback::picked_up() {
    if (!is_active_and_enabled()) return;
    // One touch, one sound: a tap on an item that answers taps is answered by its reaction alone,
    // a tap on another by the pick-up alone; the drop sound belongs to a drag.
    reacts_ = object().get<tap_reaction>() != nullptr;
    travelled_ = false;
    // Placed straight into a finger, the placement's click has answered the touch: no pick-up
    // sound now, nor once it travels.
    if (std::exchange(quiet_pick_up_, false))
        reacts_ = false;
    else if (pick_up_sound && !reacts_)
        pick_up_sound->play();
    if (engine::Object* s = shadow(true)) s->set_active(true);
    // A pick-up counts on the shared counter: let go, the item is the newest of its layer.
    if (auto* canvas = object().get<engine::Canvas>()) canvas->order = ++item_prefab::order;
    keep_on_top();
    scale_to(lift, lift_time);
}

void item_feedback::moved() {
    if (!is_active_and_enabled() || !held()) return;
    keep_on_top();
    if (travelled_) return;
    // The item follows the finger: once it has gone further than a tap may, this is a drag.
    auto* reaction = object().get<tap_reaction>();
    const float reach = reaction ? reaction->tap_distance : tap_travel;
    const engine::Vec3 d = object().world_position() - drag_->old_position;
    if (d.x * d.x + d.y * d.y <= reach * reach) return;
    travelled_ = true;
    if (pick_up_sound && reacts_) pick_up_sound->play();
}

void item_feedback::dropped() {
    if (!is_active_and_enabled()) return;
    settle_order();
    if (drop_sound && travelled_) drop_sound->play();
    travelled_ = false;
    if (engine::Object* s = shadow(false)) s->set_active(false);
    scale_to(1, settle_time);
}

void item_feedback::keep_on_top() {
    auto* canvas = object().get<engine::Canvas>();
    if (!canvas) return;
    if (!rest_order_ || canvas->order != held_order_) rest_order_ = canvas->order;
    if (!rest_layer_) rest_layer_ = canvas->layer;
    if (held_order_ <= item_prefab::order || canvas->order != held_order_)
        held_order_ = item_prefab::order + held_margin;
    canvas->order = held_order_;
    canvas->layer = held_layer;
}

void item_feedback::settle_order() {
    auto* canvas = object().get<engine::Canvas>();
    if (rest_order_ && canvas && canvas->order == held_order_) canvas->order = *rest_order_;
    if (rest_layer_ && canvas) canvas->layer = *rest_layer_;
    rest_order_.reset();
    rest_layer_.reset();
}

std::optional<std::int32_t> item_feedback::resting_order() const {
    return rest_order_;
}

void item_button_feedback::describe(engine::ComponentInfo<item_button_feedback>& info) {
    info.field("shake_degrees", &item_button_feedback::shake_degrees)
        .field("shake_time", &item_button_feedback::shake_time);
}

void item_button_feedback::scene_start() {
    if (auto* button = object().get<touch_button::TouchButton>())
        button->ButtonPressedEvent.add([this](touch_button::TouchButton& b) { pressed(b); });
}

void item_button_feedback::update() {
    if (auto* button = object().get<touch_button::TouchButton>()) pull_out(*button);
}

void item_button_feedback::pull_out(touch_button::TouchButton& button) {
    const auto pointer = button.press_pointer();
    if (!pointer || !button.viewCamera || !button.targetObject) return;
    // Into the room: above the button's top edge, as the button's camera sees it.
    auto* box = object().get<engine::BoxCollider>();
    if (!box) return;
    const float top = object().world_matrix().point(box->center + engine::Vec3{0, box->size.y / 2, 0}).y;
    if (button.viewCamera->screen_to_world(pointer->at, 0).y <= top) return;
    auto* spawner = button.targetObject->get<item_prefab>();
    const int k = item_number(button.TouchUp);
    engine::Object* item = spawner && k != 0 ? spawner->item(k) : nullptr;
    if (!item) return;
    // The placement a tap would make, with its click, its cap and its "no" (and the shake or the
    // pop, through pressed()); then the item, where the tap would have shown it, goes to the finger.
    const std::int32_t presses = spawner->presses(k);
    button.complete_without_pointer();
    const bool placed =
        spawner->presses(k) > presses && spawner->presses(k) <= spawner->max_item_limit_number;
    auto* drag = item->get<Drag>();
    engine::Camera* camera = world().main_camera();
    // An item already in another finger, or on its hop back, stays with that: this press placed
    // it as a tap does.
    if (!placed || !drag || !camera || drag->held() || drag->returning() || !item->active_in_hierarchy()) {
        button.hand_over(nullptr);
        return;
    }
    const engine::Vec3 start = item->world_position();
    const engine::Vec3 under = camera->screen_to_world(pointer->at, drag->screenPoint.z);
    item->set_world_position({under.x, under.y, start.z});
    if (auto* feedback = item->get<item_feedback>()) feedback->placed_into_finger();
    button.hand_over(item);
    // Where it hops back to, where it does: the starting place. Kept inside the room from the
    // start, as every drag step keeps it.
    drag->old_position = start;
    if (drag->room) item->set_world_position(drag->room->inside(*item, item->world_position()));
}

void item_button_feedback::pressed(touch_button::TouchButton& button) {
    // The press has completed and its TouchUp has reached the spawner: read what it did.
    if (!enabled() || !button.targetObject) return;
    auto* spawner = button.targetObject->get<item_prefab>();
    const int k = item_number(button.TouchUp);
    if (!spawner || k == 0) return;
    if (spawner->presses(k) > spawner->max_item_limit_number) {
        if (!shaking_ && object().active_in_hierarchy())
            start(wiggle(&object(), object().rotation().z, shake_degrees, 3, shake_time, &shaking_));
        return;
    }
    if (engine::Object* item = spawner->item(k))
        if (auto* feedback = item->get<item_feedback>()) feedback->pop();
}

} // namespace game::placed_items
