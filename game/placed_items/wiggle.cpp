/*
 * Computes the angle afresh each frame from the elapsed game time and leaves the return to rest to
 * an exit handler.
 */
#include "game/placed_items/wiggle.h"

#include "engine/object.h"
#include "engine/on_exit.h"
#include "engine/world.h"

#include <cmath>

namespace game::placed_items {

engine::Sequence wiggle(engine::Object* object, float rest, float degrees, int swings, float seconds,
                        bool* running) {
    *running = true;
    // A cut-off wiggle leaves no tilt behind either.
    engine::OnExit at_rest([&] {
        *running = false;
        engine::Vec3 r = object->rotation();
        object->set_rotation({r.x, r.y, rest});
    });
    constexpr float two_pi = 6.2831853f;
    const double t0 = object->world().time();
    for (;;) {
        const auto t = static_cast<float>(object->world().time() - t0);
        // Leaving before the division also covers a duration of zero, which ends on the first
        // pass.
        if (t >= seconds) break;
        const float f = t / seconds;
        engine::Vec3 r = object->rotation();
        // With rest 0, degrees 10 and 2 swings, f = 0.125 puts the sine at 1 and the angle at
        // 8.75.
        object->set_rotation(
            {r.x, r.y, rest + degrees * (1 - f) * std::sin(two_pi * static_cast<float>(swings) * f)});
        co_await engine::next_frame();
    }
}

} // namespace game::placed_items
