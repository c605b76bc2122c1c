/*
 * Runs two independent sequences from the scene's start: a chain of steps that shows three dots in
 * turn, each step starting the next, and a timer that requests the main scene.
 */
#include "game/scene_flow/loading_dot.h"

#include "engine/fault.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace game::scene_flow {

using engine::GameSeconds;
using engine::Sequence;

void loading_dot::describe(engine::ComponentInfo<loading_dot>& info) {
    info.field("speedd", &loading_dot::speedd);
}

void loading_dot::scene_start() {
    start(dott_0());
    start(scene_loadd());
}

Sequence loading_dot::dott_0() {
    co_await wait(GameSeconds{speedd});
    set_drawn("dot", true);
    start(dot_1());
}

Sequence loading_dot::dot_1() {
    co_await wait(GameSeconds{speedd});
    set_drawn("dot", false);
    set_drawn("dot (1)", true);
    start(dot_2());
}

Sequence loading_dot::dot_2() {
    co_await wait(GameSeconds{speedd});
    set_drawn("dot (1)", false);
    set_drawn("dot (2)", true);
    co_await wait(GameSeconds{speedd});
    set_drawn("dot (2)", false);
    // Closes the ring. A round has four waits, so a speedd of 0.25 makes it last about a second,
    // with no dot drawn during the wait in dott_0.
    start(dott_0());
}

Sequence loading_dot::scene_loadd() {
    co_await wait(GameSeconds{3});
    world().load_scene("main");
}

// Switches the Sprite alone and leaves the object itself active.
void loading_dot::set_drawn(const std::string& dot, bool on) {
    std::string what = "dot \"" + dot + "\"";
    engine::Object& o = engine::need(world().find(dot), what.c_str());
    std::string sprite = "Sprite on " + what;
    engine::need(o.get<engine::Sprite>(), sprite.c_str()).set_enabled(on);
}

} // namespace game::scene_flow
