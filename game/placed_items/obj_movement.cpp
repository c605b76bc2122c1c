#include "game/placed_items/obj_movement.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"

#include <string>

namespace game::placed_items {

namespace {

constexpr std::string_view transform_names[] = {"move", "rotateTo", "rotateBy", "scale"};
constexpr std::string_view loop_names[] = {"loop", "pingPong", "none"};
constexpr std::string_view ease_names[] = {"easeInBack", "easeInOutBack", "linear"};

// The name of an enumeration value; a number from the scene data outside the names goes on as
// its digits, which the tweening module rejects with a log line.
template <class E> std::string name_of(E value) {
    auto names = enum_names(value);
    auto i = static_cast<std::size_t>(value);
    return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<int>(value));
}

} // namespace

std::span<const std::string_view> enum_names(TransForm) {
    return transform_names;
}
std::span<const std::string_view> enum_names(looptype) {
    return loop_names;
}
std::span<const std::string_view> enum_names(easetype) {
    return ease_names;
}

void Obj_Movement::describe(engine::ComponentInfo<Obj_Movement>& info) {
    info.field("x", &Obj_Movement::x)
        .field("y", &Obj_Movement::y)
        .field("z", &Obj_Movement::z)
        .field("time", &Obj_Movement::time)
        .field("delay", &Obj_Movement::delay)
        .field("waitTime", &Obj_Movement::waitTime)
        .field("f_scale", &Obj_Movement::f_scale)
        .field("islocal", &Obj_Movement::islocal)
        .field("LoopType", &Obj_Movement::LoopType)
        .field("EaseType", &Obj_Movement::EaseType)
        .field("transforms", &Obj_Movement::transforms);
}

void Obj_Movement::scene_start() {
    start(start_motion());
}

engine::Sequence Obj_Movement::start_motion() {
    // A kind outside the enumeration ends here, with no wait and no request.
    if (static_cast<std::size_t>(transforms) >= std::size(transform_names)) co_return;
    co_await engine::wait(engine::GameSeconds{waitTime});

    engine::TweenSettings s;
    s.time = time;
    s.delay = delay;
    s.ease = name_of(EaseType);
    s.loop = name_of(LoopType);
    s.space = islocal ? engine::Space::local : engine::Space::world;
    engine::Tweens& tweens = world().tweens();
    switch (transforms) {
    case TransForm::move:
        tweens.move_to(object(), engine::MoveTarget{.x = x, .y = y}, s);
        break;
    case TransForm::rotateTo:
        s.space = engine::Space::world; // a turn to names no space
        tweens.rotate_to(object(), z, s);
        break;
    case TransForm::rotateBy:
        tweens.rotate_by(object(), z, time, s);
        break;
    case TransForm::scale:
        tweens.scale_to(object(), f_scale, s);
        break;
    }
}

} // namespace game::placed_items
