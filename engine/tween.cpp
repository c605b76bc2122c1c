// The tweening module: one flat list of running tweens, an index by (object, channel) for
// takeovers, and a step function that walks each tween through its delay and run phases.
#include "engine/tween.h"

#include "engine/object.h"
#include "engine/world.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Sets how far the back curves overshoot: with this value easeInBack dips to about -0.1 near t =
// 0.42 before it rises to 1.
constexpr float back_s = 1.70158f;

// Both name lists are searched by position and the position is cast to the enum, so their order
// must match the order of the enumerators.
constexpr std::string_view ease_names[] = {"linear", "easeInBack", "easeInOutBack", "easeOutBack"};
constexpr std::string_view loop_names[] = {"none", "loop", "pingPong"};

enum class Kind : std::uint8_t { move, scale, rotate_to, rotate_by, jump };
enum class Channel : std::uint8_t { position, scale, rotation };

// Tweens on the same channel of an object replace each other: a jump takes over a move, and one
// kind of rotation the other, while a move and a scale run side by side.
Channel channel_of(Kind k) {
    switch (k) {
    case Kind::move:
    case Kind::jump:
        return Channel::position;
    case Kind::scale:
        return Channel::scale;
    case Kind::rotate_to:
    case Kind::rotate_by:
        break;
    }
    return Channel::rotation;
}

// Negative, infinite or NaN times count as 0.
double sane(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Exact at both ends, so a finished run lands on its value to the bit.
float lerp(float a, float b, float e) {
    return a * (1 - e) + b * e;
}
Vec3 lerp(Vec3 a, Vec3 b, float e) {
    return {lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.z, b.z, e)};
}

// Everything that makes two requests the same request.
struct Request {
    Kind kind = Kind::move;
    MoveTarget move;
    // Read according to kind: the scale to reach, the world position a jump lands on, or, in z
    // alone, the world angle of rotate_to.
    Vec3 target;
    // The speed plays no part in stepping. It is kept so that two turns at different speeds
    // compare as different requests, since rotate_by sets their time to 0.
    float turns = 0, speed = 0;
    float height = 0;
    int hops = 0;
    double time = 0, delay = 0;
    Ease curve = Ease::linear;
    LoopKind loop = LoopKind::none;
    Space space = Space::world;
    std::string on_complete;
    Object* complete_target = nullptr;
    friend bool operator==(const Request&, const Request&) = default;
};

// One tween, alternating between a delay phase and a run phase. A dead tween keeps its place in
// the list until compact, because the index and the advance loop refer to tweens by position. The
// object is held by plain pointer and asked whether it is destroyed, so its memory must last until
// the tween is dropped.
struct Tween {
    Object* object = nullptr;
    Request req;
    std::function<void()> done;
    double duration = 0;
    double elapsed = 0; // within the current phase
    Vec3 from, to;      // taken when the first run begins
    bool in_delay = true;
    bool begun = false;
    bool backward = false; // a ping-pong on its way back
    bool fresh = true;     // its first advance counts no time
    bool dead = false;
};

struct Key {
    const Object* object;
    Channel channel;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        // The shifted channel is 0, 2 or 4, so the three keys of one object get different hashes.
        return std::hash<const void*>()(k.object) ^ (static_cast<std::size_t>(k.channel) << 1);
    }
};

// The shorter way from one angle to another, in (-180, 180].
float shorter_turn(float from, float to) {
    // From 350 to 10 the remainder is -340, which becomes 20; from 10 to 350 it is 340, which
    // becomes -20. A half turn comes out as 180, whichever sign it had.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

std::optional<Ease> ease_by_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(ease_names); ++i)
        if (ease_names[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::optional<LoopKind> loop_by_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(loop_names); ++i)
        if (loop_names[i] == name) return static_cast<LoopKind>(i);
    return std::nullopt;
}

float ease(Ease curve, float t) {
    switch (curve) {
    case Ease::linear:
        return t;
    case Ease::easeInBack:
        return (back_s + 1) * t * t * t - back_s * t * t;
    case Ease::easeInOutBack: {
        // Each half is a back curve squeezed into half the time and half the height. Both give 0.5
        // at t = 0.5, so there is no step where they meet.
        constexpr float s = back_s * 1.525f;
        if (t < 0.5f) {
            float u = 2 * t;
            return u * u * ((s + 1) * u - s) / 2;
        }
        float u = 2 * t - 2;
        return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::easeOutBack: {
        float u = t - 1;
        return 1 + (back_s + 1) * u * u * u + back_s * u * u;
    }
    }
    return t;
}

// Holds the list and the rules for changing it. The index maps an object's channel to the position
// of its current tween, so whatever moves or ends a tween has to keep the index in step.
struct Tweens::Impl {
    World& world;
    std::vector<Tween> tweens;
    std::unordered_map<Key, std::size_t, KeyHash> index;
    bool advancing = false;

    explicit Impl(World& w) : world(w) {}

    // Fills the curve, loop and the rest of the settings; false (after one log line) for an unknown name.
    bool settle(Request& r, const Object& o, const TweenSettings& s) {
        auto curve = ease_by_name(s.ease);
        auto loop = loop_by_name(s.loop);
        if (!curve || !loop) {
            // When both names are unknown, only the curve is reported. The callers return on false
            // before reaching add, so a misspelt request leaves a tween already running on the
            // channel untouched.
            bool bad_curve = !curve;
            std::string known;
            for (auto n : bad_curve ? std::span<const std::string_view>(ease_names)
                                    : std::span<const std::string_view>(loop_names))
                known += (known.empty() ? "" : ", ") + std::string(n);
            world.log("tween on \"" + o.path() + "\" ignored: unknown " +
                      (bad_curve ? "easing curve \"" + s.ease : "loop kind \"" + s.loop) +
                      "\" (known: " + known + ")");
            return false;
        }
        r.curve = *curve;
        r.loop = *loop;
        r.time = sane(s.time);
        r.delay = sane(s.delay);
        r.space = s.space;
        r.on_complete = s.on_complete;
        r.complete_target = s.on_complete_target;
        return true;
    }

    void add(Object& o, Request r, double duration, std::function<void()> done = {}) {
        if (o.destroyed()) return;
        Key key{&o, channel_of(r.kind)};
        if (auto it = index.find(key); it != index.end()) {
            Tween& old = tweens[it->second];
            // Asking again for what is already under way lets it run on instead of restarting it,
            // so a request may be repeated every frame. A jump always starts anew; its done
            // callback is not part of the comparison.
            if (!old.dead && r.kind != Kind::jump && old.req == r) return;
            old.dead = true; // taken over: ends without its completion
        }
        Tween t;
        t.object = &o;
        t.req = std::move(r);
        t.done = std::move(done);
        t.duration = sane(duration);
        // A tween added between advances spends its first one at time 0, showing its start. One
        // added during an advance is not reached until the next, so it has already waited and
        // counts that step in full.
        t.fresh = !advancing;
        index[key] = tweens.size();
        tweens.push_back(std::move(t));
    }

    void kill(std::size_t i) {
        Tween& t = tweens[i];
        t.dead = true;
        auto it = index.find(Key{t.object, channel_of(t.req.kind)});
        // The entry is erased only if it still points at this tween, so that a successor on the
        // same channel keeps its own.
        if (it != index.end() && it->second == i) index.erase(it);
    }

    // Reads the start values when the first delay is over, not when the tween was requested, so
    // changes made to the object during the delay count.
    static void begin(Tween& t) {
        Object& o = *t.object;
        const Request& r = t.req;
        switch (r.kind) {
        case Kind::move:
            t.from = r.space == Space::local ? o.local_position() : o.world_position();
            t.to = t.from;
            if (r.move.x) t.to.x = *r.move.x;
            if (r.move.y) t.to.y = *r.move.y;
            if (r.move.z) t.to.z = *r.move.z;
            break;
        case Kind::scale:
            t.from = o.local_scale();
            t.to = r.target;
            break;
        case Kind::rotate_to:
            t.from.z = o.world_rotation_z();
            // From 350 to 10 this gives 370, so the angle climbs through 360 instead of running
            // back through 180.
            t.to.z = t.from.z + shorter_turn(t.from.z, r.target.z);
            break;
        case Kind::rotate_by:
            t.from.z = o.rotation().z;
            // Whole turns are kept, not reduced: 2 turns add 720 degrees. A negative count turns
            // the other way.
            t.to.z = t.from.z + r.turns * 360.0f;
            break;
        case Kind::jump:
            t.from = o.world_position();
            t.to = r.target;
            break;
        }
    }

    // Puts the object where the tween is at `progress` of a forward run (0 start, 1 target).
    static void apply(Tween& t, double progress) {
        Object& o = *t.object;
        const Request& r = t.req;
        auto p = static_cast<float>(progress);
        float e = ease(r.curve, p);
        switch (r.kind) {
        case Kind::move: {
            bool local = r.space == Space::local;
            // Read afresh at every step, so axes the request left out keep whatever other code has
            // given them meanwhile.
            Vec3 now = local ? o.local_position() : o.world_position();
            Vec3 v = lerp(t.from, t.to, e);
            if (r.move.x) now.x = v.x;
            if (r.move.y) now.y = v.y;
            if (r.move.z) now.z = v.z;
            if (local)
                o.set_local_position(now);
            else
                o.set_world_position(now);
            break;
        }
        case Kind::scale:
            o.set_local_scale(lerp(t.from, t.to, e));
            break;
        case Kind::rotate_to:
            // Lands on the very angle asked for, not on an equal one a turn away.
            o.set_world_rotation_z(progress >= 1 ? r.target.z : lerp(t.from.z, t.to.z, e));
            break;
        case Kind::rotate_by: {
            Vec3 rot = o.rotation();
            rot.z = lerp(t.from.z, t.to.z, e);
            o.set_rotation(rot);
            break;
        }
        case Kind::jump: {
            if (progress >= 1) {
                o.set_world_position(t.to);
                break;
            }
            // Linear travel; each hop is a parabola that peaks at the height halfway.
            Vec3 v = lerp(t.from, t.to, p);
            // The fraction f is the place within the current hop. With 2 hops, progress 0.25 gives
            // f = 0.5 and the full height, and progress 0.5 gives f = 0, back on the straight
            // line.
            if (r.hops > 0) {
                double f = progress * r.hops - std::floor(progress * r.hops);
                v.y += static_cast<float>(r.height * 4 * f * (1 - f));
            }
            o.set_world_position(v);
            break;
        }
        }
    }

    static void show(Tween& t, double run_progress) {
        // The way back replays the same curve from its end: a quarter of the way into it, the
        // object stands where it stood at 0.75 going out.
        apply(t, t.backward ? 1 - run_progress : run_progress);
    }

    // Runs tween i through `dt` seconds of its phases. It may call completions, which may add
    // tweens (so no reference into the list is kept past them).
    void step(std::size_t i, double dt) {
        Tween& t = tweens[i];
        // Time left over from one phase flows into the next. With a delay of 0.5, a looping run of
        // 1 and a step of 2, the delay takes 0.5, the run 1 and the second delay the last 0.5,
        // which leaves the object at the start of the second run.
        double left = dt;
        for (;;) {
            if (t.in_delay) {
                double need = t.req.delay - t.elapsed;
                if (left < need) {
                    t.elapsed += left;
                    return;
                }
                left -= need;
                t.in_delay = false;
                t.elapsed = 0;
                // Done once per tween: later loops reuse the first start and target, so a loop
                // jumps back to where it began and a turn does not add up.
                if (!t.begun) {
                    begin(t);
                    t.begun = true;
                }
            }
            double need = t.duration - t.elapsed;
            if (left < need) {
                t.elapsed += left;
                // No division by zero: left is at least 0 and smaller than need, so the duration
                // is above 0 here.
                show(t, t.elapsed / t.duration);
                return;
            }
            left -= need;
            // Shown even when the step reaches far past the end, so each run lands on its final
            // value before it loops or completes.
            show(t, 1);
            if (t.req.loop == LoopKind::none) {
                finish(i);
                return;
            }
            if (t.req.loop == LoopKind::pingPong) t.backward = !t.backward;
            // The delay is waited out before every repeat, and so before each leg of a ping-pong.
            t.in_delay = true;
            t.elapsed = 0;
            // A loop of no length repeats once per advance, not endlessly within one.
            if (t.req.delay + t.duration <= 0) return;
        }
    }

    void finish(std::size_t i) {
        Tween& t = tweens[i];
        Object* object = t.object;
        // Everything needed later is taken out of the tween first, because the message or the
        // callback may add tweens and so move the list in memory.
        std::string message = std::move(t.req.on_complete);
        Object* target = t.req.complete_target ? t.req.complete_target : object;
        auto done = std::move(t.done);
        // Killed before the completion is told, so that a completion may ask for the very same
        // tween again without it being taken for a repeat of a running one.
        kill(i);
        if (!message.empty() && !target->destroyed()) world.send(*target, message);
        if (done) {
            try {
                done();
            } catch (const std::exception& e) {
                world.log("error: tween completion on \"" + object->path() + "\" stopped: " + e.what());
            }
        }
    }

    void advance(double dt) {
        advancing = true;
        // Tweens added meanwhile wait for the next advance.
        std::size_t count = tweens.size();
        for (std::size_t i = 0; i < count && i < tweens.size(); ++i) {
            Tween& t = tweens[i];
            if (t.dead) continue;
            // The tween of a destroyed object ends without its message or callback.
            if (t.object->destroyed()) {
                kill(i);
                continue;
            }
            double d = t.fresh ? 0 : dt;
            t.fresh = false;
            step(i, d);
        }
        advancing = false;
        compact();
    }

    // Closes the gaps left by dead tweens, keeping the order of the others. For a live, a dead and
    // a live tween, the third moves to position 1 and its index entry changes from 2 to 1. It must
    // not run during the advance loop, which counts on fixed positions.
    void compact() {
        std::size_t to = 0;
        for (std::size_t from = 0; from < tweens.size(); ++from) {
            if (tweens[from].dead) continue;
            if (to != from) {
                tweens[to] = std::move(tweens[from]);
                index[Key{tweens[to].object, channel_of(tweens[to].req.kind)}] = to;
            }
            ++to;
        }
        tweens.resize(to);
    }

    void clear() {
        index.clear();
        // In the middle of an advance the list must stay, since step may still hold a reference
        // into it; compact empties it afterwards. The index is cleared either way, so moving
        // answers false at once.
        if (advancing) {
            for (auto& t : tweens)
                t.dead = true;
        } else {
            tweens.clear();
        }
    }
};

Tweens::Tweens(World& world) : impl_(std::make_unique<Impl>(world)) {}
Tweens::~Tweens() = default;

void Tweens::move_to(Object& o, MoveTarget target, const TweenSettings& s) {
    Request r;
    r.kind = Kind::move;
    r.move = target;
    if (!impl_->settle(r, o, s)) return;
    // Read before the call, because the order in which arguments are evaluated is not fixed and r
    // could already have been moved from.
    double time = r.time;
    impl_->add(o, std::move(r), time);
}

void Tweens::scale_to(Object& o, Vec3 target, const TweenSettings& s) {
    Request r;
    r.kind = Kind::scale;
    r.target = target;
    if (!impl_->settle(r, o, s)) return;
    double time = r.time;
    impl_->add(o, std::move(r), time);
}

void Tweens::rotate_to(Object& o, float z_degrees, const TweenSettings& s) {
    Request r;
    r.kind = Kind::rotate_to;
    r.target.z = z_degrees;
    if (!impl_->settle(r, o, s)) return;
    r.space = Space::world; // always a world angle, whatever the settings say
    double time = r.time;
    impl_->add(o, std::move(r), time);
}

void Tweens::rotate_by(Object& o, float turns, float degrees_per_second, const TweenSettings& s) {
    Request r;
    r.kind = Kind::rotate_by;
    r.turns = turns;
    r.speed = degrees_per_second;
    if (!impl_->settle(r, o, s)) return;
    // Written as a negation so that NaN is refused too.
    if (!(degrees_per_second > 0) || !std::isfinite(degrees_per_second)) {
        impl_->world.log("tween on \"" + o.path() +
                         "\" ignored: a turn needs a speed above 0 degrees per second (got " +
                         std::to_string(degrees_per_second) + ")");
        return;
    }
    r.time = 0; // the speed sets the duration
    // Half a turn at 90 degrees per second takes 0.5 * 360 / 90 = 2 seconds. The sign of turns
    // affects the direction only.
    double duration = std::fabs(static_cast<double>(turns)) * 360.0 / degrees_per_second;
    impl_->add(o, std::move(r), duration);
}

void Tweens::jump_to(Object& o, Vec3 world_target, float height, int hops, double duration,
                     std::function<void()> done) {
    // Names no curve, loop, delay or message, so settle is not needed and the defaults stand: one
    // run at once, with done as the only completion.
    Request r;
    r.kind = Kind::jump;
    r.target = world_target;
    r.height = height;
    r.hops = hops;
    r.time = sane(duration);
    double time = r.time;
    impl_->add(o, std::move(r), time, std::move(done));
}

void Tweens::advance(double dt) {
    // A negative or NaN step counts as 0 but still goes through the list, so new tweens begin and
    // those of no length complete.
    impl_->advance(sane(dt));
}
void Tweens::clear() {
    impl_->clear();
}

std::size_t Tweens::running() const {
    std::size_t n = 0;
    for (auto& t : impl_->tweens)
        n += t.dead ? 0 : 1;
    return n;
}

bool Tweens::moving(const Object& o) const {
    // A tween still in its delay is in the index as well, so it counts as moving before the object
    // has changed.
    for (Channel c : {Channel::position, Channel::scale, Channel::rotation})
        if (impl_->index.contains(Key{&o, c})) return true;
    return false;
}

} // namespace engine
