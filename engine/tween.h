// Tweens: timed motions of an object's position, scale and rotation.
//
// Requests are made through World::tweens(). Curves and loop kinds are named by text
// ("linear", "easeInBack", "easeInOutBack", "easeOutBack"; "none", "loop", "pingPong"), so callers never hand
// numbers of their own enumerations on; an unknown name logs one line and the request is ignored.
//
// An object has at most one running tween per channel: position (move_to, jump_to), scale
// (scale_to) and rotation (rotate_to, rotate_by); tweens of different channels run side by side.
// A newer request on a busy channel takes over from where the object is, unless it equals the
// running one in every setting, which then keeps running with its clock untouched. So a move on x
// alone followed by a move on y alone is a takeover: the first one's x target is dropped. A tween
// that is taken over ends without its completion; jumps are never equal to one another.
//
// Timing: the delay comes before the first run and again before every repeat (each restart of a
// loop, each turn of a ping-pong). Time left over when a run ends inside a frame goes on to the
// next step, so loops do not drift. A request waits for the next advance: one made outside the
// tweens' own step starts at that advance with no time gone; a time of 0 lands there at once.
//
// A tween ends quietly when its object is destroyed; clear() (a scene change) ends them all. They
// keep running while their object is inactive. The frame loop advances tweens once per frame,
// after the timed sequences.
#pragma once

#include "engine/math.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Object;
class World;

enum class Space { local, world };

// Easing curves; the back curves overshoot with s = 1.70158 (in-out: s * 1.525). easeOutBack
// overshoots its target and settles back on it (a pop).
enum class Ease { linear, easeInBack, easeInOutBack, easeOutBack };
enum class LoopKind { none, loop, pingPong };

std::optional<Ease> ease_by_name(std::string_view name);
std::optional<LoopKind> loop_by_name(std::string_view name);
// The curve at t in [0, 1]: 0 at t = 0 and 1 at t = 1.
float ease(Ease curve, float t);

struct TweenSettings {
    double time = 0;             // seconds (rotate_by takes a speed instead)
    double delay = 0;            // seconds before the first run and before every repeat
    std::string ease = "linear"; // curve name
    std::string loop = "none";   // loop kind name
    Space space = Space::world;
    std::string on_complete;              // handler sent as a named message at the end; "" sends none
    Object* on_complete_target = nullptr; // receiver of on_complete; the tweened object when null
};

// Coordinates of a move; the ones left empty keep their values.
struct MoveTarget {
    std::optional<float> x{}, y{}, z{};
    friend bool operator==(const MoveTarget&, const MoveTarget&) = default;
};

class Tweens {
  public:
    explicit Tweens(World& world);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Moves the named coordinates in settings.space (local: the parent's space).
    void move_to(Object& object, MoveTarget target, const TweenSettings& settings);
    // Scales to a local scale (settings.space changes nothing).
    void scale_to(Object& object, Vec3 target, const TweenSettings& settings);
    // Turns about z to an angle in world space, the shorter way; x and y angles are kept.
    void rotate_to(Object& object, float z_degrees, const TweenSettings& settings);
    // Turns `turns` full turns about the object's own z axis at `degrees_per_second`, so a run
    // lasts |turns| * 360 / degrees_per_second seconds (settings.time is not used). A speed that
    // is not above 0 logs one line and the request is ignored.
    void rotate_by(Object& object, float turns, float degrees_per_second, const TweenSettings& settings);
    // Hops to a world position: rises to `height` above the straight path `hops` times over
    // `duration` seconds and lands exactly on the target; `done` runs at the landing. Positions
    // are not rounded. No delay, linear travel, no loop.
    void jump_to(Object& object, Vec3 world_target, float height, int hops, double duration,
                 std::function<void()> done);

    // Advances every running tween by dt seconds; called once per frame by the world.
    void advance(double dt);
    // Ends every tween without completions (a scene change).
    void clear();
    std::size_t running() const;
    // Whether the object has a running tween of any channel.
    bool moving(const Object& object) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
