// Any bytes as scene data: loaded against the game's own assets and types, and if it loads, run
// for a few frames of taps, drags, touches and cancels on the null backend. Bad data must end in
// a DataError, never in a crash, a hang or a sanitizer report.
#include "engine/world.h"
#include "game/platform/registration.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Setup {
    engine::Registry registry;
    engine::Assets assets{DOLLROOM_ASSETS}; // collections load once, for every input
    Setup() { game::register_all(registry); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    engine::Json scene = engine::Json::parse(data, data + size, nullptr, false);
    if (scene.is_discarded()) return 0;

    engine::NullBackend backend({320, 180});
    engine::World world(setup.registry, backend, setup.assets);
    world.set_log_to_stderr(false);
    try {
        world.add_scene("fuzz", std::move(scene), "fuzz.json");
    } catch (const engine::DataError&) {
        return 0;
    }
    world.load_scene("fuzz");
    world.frame(1.0 / 60);

    // The same input gets the same pointers: a small generator seeded from the bytes.
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        state = (state ^ data[i]) * 16777619u;
    auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    using Kind = engine::InputEvent::Kind;
    for (int frame = 0; frame < 12; ++frame) {
        for (std::uint32_t n = next(4); n > 0; --n) {
            engine::Vec2 at{static_cast<float>(next(320)), static_cast<float>(next(180))};
            auto kind = static_cast<Kind>(next(static_cast<std::uint32_t>(Kind::finger_cancel) + 1));
            backend.push({kind, static_cast<std::int64_t>(next(3)), at});
        }
        // Short frames for presses and drags, long ones so that timed sequences and tweens end.
        world.frame(frame % 4 == 3 ? 0.75 : 1.0 / 60);
    }
    return 0;
}
