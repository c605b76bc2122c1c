// Advancing many running tweens in one frame.
#include "engine/world.h"
#include "game/platform/registration.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Gives each of n bare objects one tween, then times advance alone, without the other phases of a
// frame.
void BM_TweensAdvance(benchmark::State& state) {
    NullBackend backend;
    Registry registry;
    game::register_all(registry);
    Assets assets{DOLLROOM_TEST_DATA};
    World world(registry, backend, assets);
    world.set_log_to_stderr(false);
    auto n = static_cast<int>(state.range(0));
    Json objects = Json::array();
    for (int i = 0; i < n; ++i)
        objects.push_back({{"name", "o" + std::to_string(i)}});
    world.add_scene("bench", {{"objects", objects}}, "bench.json");
    world.load_scene("bench");
    // The load is carried out by a frame; without this one the loop over the roots below would not
    // find the new objects.
    world.frame(1.0 / 60);

    // A mix of the kinds the game uses, all looping so that none ends during the run.
    TweenSettings s;
    s.time = 1.5;
    s.ease = "easeInOutBack";
    s.loop = "pingPong";
    int i = 0;
    for (Object* o : world.scene()->roots()) {
        // Deals the four kinds out in turn: 10000 objects get 2500 tweens of each.
        switch (i++ % 4) {
        case 0:
            world.tweens().move_to(*o, MoveTarget{.x = 3, .y = 1}, s);
            break;
        case 1:
            world.tweens().scale_to(*o, {2, 2, 2}, s);
            break;
        case 2:
            world.tweens().rotate_to(*o, 270, s);
            break;
        default:
            world.tweens().rotate_by(*o, 1, 90, s);
            break;
        }
    }
    for (auto _ : state)
        world.tweens().advance(1.0 / 60);
    // Had tweens ended, later iterations would have advanced fewer of them and the time would look
    // too good.
    if (world.tweens().running() != static_cast<std::size_t>(n)) state.SkipWithError("tweens ended early");
    // Counts tweens, not iterations, so the reported rate is tweens advanced per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweensAdvance)->Arg(10000);

} // namespace
