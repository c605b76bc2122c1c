// Touch button polling: one frame of 200 idle buttons, and of 200 buttons while a touch begins.
// BM_TouchButtonsDisabled is the same scene with the buttons switched off, the frame's cost
// without polling.
#include "engine/world.h"
#include "game/platform/registration.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

constexpr int buttons = 200;

Json button_scene(bool enabled) {
    Json objects = Json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 0, -10}},
                       {"components", Json::array({{{"type", "Camera"}, {"main", true}, {"size", 5}}})}});
    // A 20 x 10 grid of small buttons over the left part of the view.
    for (int i = 0; i < buttons; ++i) {
        float x = static_cast<float>(i % 20) * 0.3f - 6, y = static_cast<float>(i / 20) * 0.3f - 1.5f;
        objects.push_back(
            {{"name", "b" + std::to_string(i)},
             {"position", {x, y, 0}},
             {"scale", {0.25, 0.25, 1}},
             {"components", Json::array({{{"type", "Sprite"}, {"collection", "sprites/test.json"}},
                                         {{"type", "TouchButton"}, {"enabled", enabled}}})}});
    }
    return {{"objects", objects}};
}

struct Bench {
    NullBackend backend;
    Registry registry;
    Assets assets{DOLLROOM_TEST_DATA};
    World world{(game::register_all(registry), registry), backend, assets};
    explicit Bench(bool enabled) {
        world.set_log_to_stderr(false);
        world.add_scene("bench", button_scene(enabled), "bench.json");
        world.load_scene("bench");
        world.frame(1.0 / 60);
    }
    Vec2 screen_of(const char* name) {
        return world.main_camera()->world_to_screen(world.find(name)->world_position());
    }
};

void BM_TouchButtonsIdle(benchmark::State& state) {
    Bench b(true);
    for (auto _ : state)
        b.world.frame(1.0 / 60);
}
BENCHMARK(BM_TouchButtonsIdle);

void BM_TouchButtonsDisabled(benchmark::State& state) {
    Bench b(false);
    for (auto _ : state)
        b.world.frame(1.0 / 60);
}
BENCHMARK(BM_TouchButtonsDisabled);

// A touch begins where no button is: every button casts its ray and tests its own collider.
void BM_TouchButtonsTouchBeginsOffButtons(benchmark::State& state) {
    Bench b(true);
    Vec2 empty = b.world.main_camera()->world_to_screen({4, 4, 0});
    for (auto _ : state) {
        b.backend.push({InputEvent::Kind::finger_down, 1, empty});
        b.world.frame(1.0 / 60);
        state.PauseTiming();
        b.backend.push({InputEvent::Kind::finger_up, 1, empty});
        b.world.frame(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchButtonsTouchBeginsOffButtons);

// A touch begins on one button: its ray test, the cover test against every collider and the
// start of its press; the press is played out untimed.
void BM_TouchButtonsTouchBeginsOnAButton(benchmark::State& state) {
    Bench b(true);
    Vec2 on = b.screen_of("b105");
    for (auto _ : state) {
        b.backend.push({InputEvent::Kind::finger_down, 1, on});
        b.world.frame(1.0 / 60);
        state.PauseTiming();
        b.backend.push({InputEvent::Kind::finger_up, 1, on});
        for (int i = 0; i < 30; ++i)
            b.world.frame(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchButtonsTouchBeginsOnAButton);

} // namespace
