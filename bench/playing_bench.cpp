// One frame of the playing scene as a child leaves it: N items placed in the room.
#include "engine/object.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/world.h"
#include "game/platform/registration.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

using namespace engine;

namespace {

template <class B> struct Room {
    B backend;
    Registry registry;
    Assets assets{DOLLROOM_ASSETS};
    World world{(game::register_all(registry), registry), backend, assets};

    template <class... A>
    explicit Room(int items, A&&... backend_args) : backend(std::forward<A>(backend_args)...) {
        world.set_log_to_stderr(false);
        std::ifstream in(assets.resolve("scenes/playing_scene.json"));
        world.add_scene("playing scene", Json::parse(in), "scenes/playing_scene.json");
        world.load_scene("playing scene");
        for (int i = 0; i < 150; ++i) // past the loading overlay
            world.frame(1.0 / 60);
        // Every template shown, then copies of them in turn, spread over the room.
        std::vector<Object*> templates;
        for (const char* group :
             {"Kitchen Items", "Furniture Items", "Decoration Items", "Washroom Items", "Classroom Items"})
            if (Object* g = world.find_path(group))
                for (Object* t : g->children())
                    templates.push_back(t);
        for (Object* t : templates)
            t->set_active(true);
        for (int placed = static_cast<int>(templates.size()), k = 0; placed < items; ++placed, ++k) {
            Object& copy = world.instantiate(*templates[static_cast<std::size_t>(k) % templates.size()]);
            copy.set_world_position({static_cast<float>(k % 13) - 6, static_cast<float>(k / 13 % 7) - 3, 0});
        }
        world.frame(1.0 / 60);
    }
};

// Every phase of a frame, the draw list included, on the null backend.
void BM_PlayingSceneFrame(benchmark::State& state) {
    Room<NullBackend> room(static_cast<int>(state.range(0)));
    for (auto _ : state)
        room.world.frame(1.0 / 60);
}
BENCHMARK(BM_PlayingSceneFrame)->Arg(1000);

// The same frame drawn by the headless SDL backend at 1280 x 720.
void BM_PlayingSceneFrameHeadlessRender(benchmark::State& state) {
    SdlOptions options;
    options.headless = true;
    options.assets = DOLLROOM_ASSETS;
    Room<SdlBackend> room(static_cast<int>(state.range(0)), options);
    for (auto _ : state)
        room.world.frame(1.0 / 60);
}
BENCHMARK(BM_PlayingSceneFrameHeadlessRender)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
