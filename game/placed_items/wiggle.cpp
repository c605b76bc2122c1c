#include "game/placed_items/wiggle.h"

#include "engine/object.h"
#include "engine/world.h"

#include <cmath>

namespace game::placed_items {

namespace {

// In the sequence's frame, so that a cut-off sequence leaves no tilt behind.
struct AngleScope {
    engine::Object* object;
    float rest;
    bool* running;
    AngleScope(engine::Object* o, float r, bool* flag) : object(o), rest(r), running(flag) {
        *running = true;
    }
    AngleScope(const AngleScope&) = delete;
    AngleScope& operator=(const AngleScope&) = delete;
    ~AngleScope() {
        *running = false;
        engine::Vec3 r = object->rotation();
        object->set_rotation({r.x, r.y, rest});
    }
};

} // namespace

engine::Sequence wiggle(engine::Object* object, float rest, float degrees, int swings, float seconds,
                        bool* running) {
    AngleScope scope(object, rest, running);
    constexpr float two_pi = 6.2831853f;
    const double t0 = object->world().time();
    for (;;) {
        const auto t = static_cast<float>(object->world().time() - t0);
        if (t >= seconds) break;
        const float f = t / seconds;
        engine::Vec3 r = object->rotation();
        object->set_rotation(
            {r.x, r.y, rest + degrees * (1 - f) * std::sin(two_pi * static_cast<float>(swings) * f)});
        co_await engine::next_frame();
    }
}

} // namespace game::placed_items
