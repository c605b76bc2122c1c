// One frame of a scene with N objects, and loading each scene of the game.
#include "engine/sdl/sdl_backend.h"
#include "engine/world.h"
#include "game/platform/registration.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// A component with a little per-frame work, like a polling button.
struct Spinner : Component {
    static void describe(ComponentInfo<Spinner>& info) { info.field("speed", &Spinner::speed); }
    float speed = 1;
    void update() override {
        Vec3 r = object().rotation();
        // Scaled by the frame's delta, so the turn depends on time, not on the frame count: speed
        // 1 and a delta of 1/60 add about 0.017.
        r.z += speed * static_cast<float>(world().delta());
        object().set_rotation(r);
    }
};

// n objects and the camera: a scene holds at most 10,000 objects, so the largest is 9,999 and it.
Json scene_of(int n) {
    Json objects = Json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 0, -10}},
                       {"components", Json::array({{{"type", "Camera"}, {"main", true}, {"size", 5}}})}});
    for (int i = 0; i < n; ++i) {
        // Columns and rows are 0.1 apart, starting at -5: i = 250 is column 50 of row 2, so x = 0
        // and y = -4.8. The grid holds 10000 places; from i = 10000 on they repeat.
        float x = static_cast<float>(i % 100) * 0.1f - 5, y = static_cast<float>(i / 100 % 100) * 0.1f - 5;
        // The orders 0 to 6 cycle through the list, so neighbours in it differ in order.
        objects.push_back(
            {{"name", "o" + std::to_string(i)},
             {"position", {x, y, 0}},
             {"components",
              Json::array({{{"type", "Sprite"}, {"collection", "sprites/test.json"}, {"order", i % 7}},
                           {{"type", "BoxCollider"}},
                           {{"type", "Spinner"}}})}});
    }
    return {{"objects", objects}};
}

// A world with the N-object scene already live when the constructor returns, so the timing loops
// do not pay for loading. The arguments after n go to the backend's constructor.
template <class B> struct BasicBench {
    B backend;
    Registry registry;
    Assets assets{DOLLROOM_TEST_DATA};
    // The comma expression fills the registry before World is built from it. Members are
    // initialised in the order they are declared, so world must stay below the backend, registry
    // and assets it takes.
    World world{(game::register_all(registry), registry.add<Spinner>("Spinner"), registry), backend, assets};
    template <class... A>
    explicit BasicBench(int n, A&&... backend_args) : backend(std::forward<A>(backend_args)...) {
        world.set_log_to_stderr(false);
        world.add_scene("bench", scene_of(n), "bench.json");
        world.load_scene("bench");
        // load_scene takes effect in a frame; this one builds the scene before any timing starts.
        world.frame(1.0 / 60);
    }
};
using Bench = BasicBench<NullBackend>;

// Every phase of a frame but drawing.
void BM_FrameUpdate(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    b.world.set_drawing(false);
    for (auto _ : state)
        b.world.frame(1.0 / 60);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(100)->Arg(1000)->Arg(9999)->Complexity(benchmark::oN);

// A whole frame drawn by the headless SDL backend (offscreen video, software renderer).
void BM_FrameHeadlessRender(benchmark::State& state) {
    SdlOptions options;
    options.headless = true;
    options.assets = DOLLROOM_TEST_DATA;
    BasicBench<SdlBackend> b(static_cast<int>(state.range(0)), options);
    for (auto _ : state)
        b.world.frame(1.0 / 60);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameHeadlessRender)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(9999)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DrawList(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.world.draw_list());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawList)->Arg(100)->Arg(1000)->Arg(9999)->Complexity(benchmark::oNLogN);

void BM_LoadGameScene(benchmark::State& state, const char* file) {
    NullBackend backend;
    Registry registry;
    game::register_all(registry);
    Assets assets{DOLLROOM_ASSETS};
    World world(registry, backend, assets);
    world.set_log_to_stderr(false);
    std::ifstream in(assets.resolve(file));
    if (!in) {
        // Returning here also keeps Json::parse from throwing on a stream that did not open.
        state.SkipWithError("scene file missing");
        return;
    }
    // The file is parsed once, outside the loop, so the times cover building the scene and running
    // its first frame but not reading the JSON.
    world.add_scene("s", Json::parse(in), file);
    // Each load replaces the live scene with a fresh build of the same data, on the frame after.
    for (auto _ : state) {
        world.load_scene("s");
        world.frame(1.0 / 60);
    }
}
BENCHMARK_CAPTURE(BM_LoadGameScene, startup, "scenes/startup.json");
BENCHMARK_CAPTURE(BM_LoadGameScene, main, "scenes/main.json");
BENCHMARK_CAPTURE(BM_LoadGameScene, doll_selection, "scenes/doll_selection.json");
BENCHMARK_CAPTURE(BM_LoadGameScene, playing_scene, "scenes/playing_scene.json");

} // namespace
