// Tweens: timed motions of an object's position, scale and rotation.
//
// Requests are made through World::tweens(). Curves and loop kinds are named by text
// ("linear", "easeInBack", "easeInOutBack"; "none", "loop", "pingPong"), so callers never hand
// numbers of their own enumerations on. A tween ends quietly when its object is destroyed; a
// scene change ends them all. The frame loop advances tweens once per frame, after the timed
// sequences.
#pragma once

#include "engine/math.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Object;
class World;

enum class Space { local, world };

struct TweenSettings {
    double time = 0;             // seconds (rotate_by takes a speed instead)
    double delay = 0;            // seconds before the first run and before every repeat
    std::string ease = "linear"; // curve name
    std::string loop = "none";   // loop kind name
    Space space = Space::world;
    std::string on_complete;            // handler sent as a named message at the end; "" sends none
    Object* on_complete_target = nullptr; // receiver of on_complete; the tweened object when null
};

// Coordinates of a move; the ones left empty keep their values.
struct MoveTarget {
    std::optional<float> x, y, z;
};

class Tweens {
  public:
    explicit Tweens(World& world);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    void move_to(Object& object, MoveTarget target, const TweenSettings& settings);
    void scale_to(Object& object, Vec3 target, const TweenSettings& settings);
    // Turns about z to an angle in world space, the shorter way; x and y angles are kept.
    void rotate_to(Object& object, float z_degrees, const TweenSettings& settings);
    // Turns `turns` full turns about the object's own z axis at `degrees_per_second`
    // (settings.time is not used).
    void rotate_by(Object& object, float turns, float degrees_per_second, const TweenSettings& settings);
    // Hops to a world position: rises to `height` above the straight path `hops` times over
    // `duration` seconds and lands exactly on the target; `done` runs at the landing.
    void jump_to(Object& object, Vec3 world_target, float height, int hops, double duration,
                 std::function<void()> done);

    void advance(double dt);
    void clear();
    std::size_t running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
