// The world: the running scene, the frame loop, clocks, messages, cameras and ray tests.
//
// One frame, in this order (World::frame; tests/engine/frame_test.cpp pins it):
//   1. clocks       game and real time advance by the step (the first frame is at time 0)
//   2. scene switch a load requested in an earlier frame replaces the whole scene now
//   3. input        the backend's events become the touch list and mouse state
//   4. setup        components about to run their first update get setup()
//   5. pointers     pointer down / drag / up on the colliders the pointers hit
//   6. update       update() of every enabled component of an active object
//   7. sequences    timed sequences whose wait is over go on
//   8. tweens       running tweens advance
//   9. draw         the frame is drawn, unless it would show just what is on screen
//  10. end          destroyed objects leave the tree
// Scene changes and destruction happen only at these fixed points, never in the middle of an
// iteration.
#pragma once

#include "engine/assets.h"
#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/picking.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/shown_frame.h"
#include "engine/tween.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite;

// Things worth recording that happen in a world (the trace and tests listen).
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void scene_started(const std::string& /*name*/) {}
    virtual void logged(const std::string& /*line*/) {}
    virtual void sound(const std::string& /*clip*/, const std::string& /*object*/) {}
    virtual void url(const std::string& /*url*/, bool /*opened*/) {}
    virtual void message(const std::string& /*target*/, const std::string& /*name*/,
                         std::optional<std::int32_t> /*arg*/) {}
};

struct RayHit {
    BoxCollider* collider = nullptr;
    float distance = 0;
};

class World {
  public:
    World(Registry& registry, Backend& backend, Assets& assets);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Registry& registry() { return registry_; }
    Backend& backend() { return backend_; }
    Assets& assets() { return assets_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return *tweens_; }

    // The build's scene list: the first scene added is the start-up scene. `file` names the data
    // in messages. Throws DataError when the data does not load (every scene is tried once here,
    // so a bad scene fails at start-up, not when the player reaches it).
    void add_scene(const std::string& name, Json data, const std::string& file);
    // A scene of the build as add_scene() keeps it: its data, built once, and its opening frame
    // as built for a window of `opening_screen` pixels.
    struct SceneEntry {
        std::string name;
        Json data;
        std::string file;
        std::vector<DrawItem> opening; // its first frame as built, for prefetch_scene
        Vec2 opening_screen;           // the screen size `opening` was mapped to
    };
    // add_scene() in two steps. The first builds the scene for a window of `screen` pixels with
    // `insets` (throws DataError) and reads nothing of the backend, so another thread may run it
    // while this world, its assets and its registry are left to it; the second adds it.
    SceneEntry build_scene(const std::string& name, Json data, const std::string& file, Vec2 screen,
                           ScreenInsets insets);
    void add_scene(SceneEntry scene);
    bool has_scene(std::string_view name) const;
    const std::string& first_scene() const;
    // The build's scene names, in build order.
    std::vector<std::string> scene_names() const;
    // Requests a scene by name: the rest of this frame runs, and the next frame starts in it.
    void load_scene(std::string_view name);
    // Hands the backend the pictures of a scene's opening frame as its data builds it, to be made
    // ahead (`soon`: before anything else). Scene switches do this for every other scene.
    void prefetch_scene(std::string_view name, bool soon);
    Scene* scene() const { return scene_.get(); }
    std::string scene_name() const { return scene_ ? scene_->name() : std::string(); }

    // Runs one frame; `dt` is the step of both clocks in seconds.
    void frame(double dt) { frame(dt, dt); }
    // Runs one frame with separate steps of game time and real time.
    void frame(double game_dt, double real_dt);
    std::uint64_t frame_count() const { return frame_; }
    double time() const { return time_; }
    double delta() const { return delta_; }
    double real_time() const { return real_; }

    // Active objects by exact name, and objects by path (see Scene).
    Object* find(std::string_view name) const { return scene_ ? scene_->find(name) : nullptr; }
    Object* find_path(std::string_view path) const { return scene_ ? scene_->find_path(path) : nullptr; }
    // A full copy of an object and its subtree, next to the original under the same parent.
    Object& instantiate(const Object& original);
    // Takes an object out of the game at the end of this frame.
    void destroy(Object& object);

    // A named message: every component of the target that has the handler runs it now. With no
    // receiver, one error line goes to the debug log. Returns whether any component received it.
    bool send(Object& target, std::string_view handler, std::optional<std::int32_t> arg = std::nullopt);

    Camera* main_camera() const;
    Camera* toolkit_camera() const;
    // The camera on an object, if it has one that is enabled.
    static Camera* camera_on(const Object& object);
    std::optional<RayHit> raycast(const Ray& ray, float max_distance) const;
    // The object that a pointer going down at a window point goes to, seen through `camera`: of
    // the objects whose collider the ray meets, the one whose own picture is drawn on top under
    // the finger, else the nearest (picking.h has the rule). Null for none.
    Object* target_at(Vec2 position, const Camera& camera) const;
    // Whether that pointer would go to `object`: target_at's answer, asked only when the ray meets
    // the object's own collider (every button asks this of each touch: the cheap test first).
    bool takes_pointer(const Object& object, Vec2 position, const Camera& camera) const;
    // A window point where the object's own picture is drawn on top (opaque there and a fingertip
    // round it clear of every picture drawn over it, by the pictures' masks), the one nearest its
    // middle; none when it is hidden everywhere or no mask is known.
    std::optional<Vec2> drawn_on_top(const Object& object) const;
    // Gives a held pointer (-1: the mouse) to another object, as if it had gone down on it where it
    // is now: the object it went down on hears it come up, `to` hears it go down, and from then on
    // `to` hears its drags and its release. A pointer lifting this frame goes down on `to` now and
    // comes up at the next frame's pointer phase, first of all. For a gesture that turns into another
    // thing's (an item pulled out of a button).
    // False, and nothing changes, when the pointer is not down (or the platform cancelled it).
    bool hand_over(int pointer, Object& to);
    bool raycast_any(const Ray& ray, float max_distance) const {
        return raycast(ray, max_distance).has_value();
    }

    // The debug log: stderr, the sinks, and the lines kept for scripted checks.
    void log(const std::string& line);
    const std::vector<std::string>& log_lines() const { return log_lines_; }
    void set_log_to_stderr(bool on) { log_to_stderr_ = on; }
    void add_sink(EventSink* sink) { sinks_.push_back(sink); }
    void remove_sink(EventSink* sink) { std::erase(sinks_, sink); }

    // Plays through the backend and tells the sinks.
    int play_sound(const AudioClip& clip, const Object& source, bool loop, float volume);
    bool open_url(const std::string& url);

    // Runs a component hook, turning a fault into one log line.
    template <class F> void guarded(Component& c, std::string_view what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            report_fault(c, what, e.what());
        }
    }

    std::vector<DrawItem> draw_list() const;
    // What a scene would draw; `as_built` takes each object's own active flag for a scene not
    // (yet) live; `hidden_too` adds what is inactive or switched off (pictures to make ahead).
    std::vector<DrawItem> draw_list_of(const Scene& scene, bool as_built, bool hidden_too = false) const;
    // The same through the main camera's view of a window of `screen` pixels with `insets`.
    std::vector<DrawItem> draw_list_of(const Scene& scene, bool as_built, bool hidden_too, Vec2 screen,
                                       ScreenInsets insets) const;
    Json dump() const;
    // Whether frames are drawn (on unless switched off, e.g. to measure the rest of a frame).
    void set_drawing(bool on) { drawing_ = on; }
    bool quit_requested() const { return quit_; }
    // Seconds of real time from the last frame during which nothing on screen can change unless
    // input comes: 0 when the next frame is needed (the last one drew something new, a tween runs,
    // a sequence waits for a frame, a scene is requested, the backend has work a frame at a time);
    // the time until the first sequence is due; infinity when only input can change anything.
    // Game time passes as real time does then: whoever runs the frames may sleep that long and
    // step the clocks by all of it.
    double idle_for() const;
    // The app lifecycle (a hidden browser tab, a phone app in the background): pause() stops every
    // sound where it is; whoever runs the frames runs none until resume() and lets no time pass
    // meanwhile. A release made while away never arrives, so the first frame back lets go of every
    // held pointer (the objects they hold see pointer_up). Both say so in the debug log once;
    // repeated calls do nothing.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    void request_quit() { quit_ = true; }

  private:
    friend class Object;
    friend class Component;
    void switch_scene();
    void go_live(Scene& scene);
    void activated(Object& object);
    void deactivated(Object& object);
    void queue_setup(Component& c);
    void run_setups();
    void deliver_pointers();
    enum class PointerHook { down, drag, up };
    // Runs one pointer hook of every enabled component of an active object.
    void tell(Object* object, PointerHook hook, const Pointer& p);
    void run_updates();
    void finish_destroys();
    void report_fault(Component& c, std::string_view what, const std::string& error);
    // A picture as drawn, with whose it is and where it stands in the drawing order.
    struct Picture {
        DrawItem item;
        const Object* object = nullptr;
        const Sprite* sprite = nullptr;
        DrawKey key;
    };
    // What a scene draws through a camera's `view`, in drawing order (see draw_list_of).
    std::vector<Picture> pictures_of(const Scene& scene, const Camera::ScreenMap& view, bool as_built,
                                     bool hidden_too) const;
    Object* pointer_target(Vec2 position) const;
    // The nearest of the object's enabled box colliders that the ray meets within max_distance.
    static std::optional<RayHit> nearest_collider(const Object& object, const Ray& ray, float max_distance);
    // Whether a drawn picture is opaque at a window point (its mask, through its quad).
    bool opaque_at(const DrawItem& picture, Vec2 at) const;
    // Whether a drawn picture is drawn under a fingertip at a window point.
    bool drawn_at(const DrawItem& picture, Vec2 position) const;
    // The first enabled camera of an active object, in tree order, whose `flag` is set.
    Camera* first_camera(const Scene& scene, bool Camera::*flag, bool as_built) const;

    Registry& registry_;
    Backend& backend_;
    Assets& assets_;
    Input input_;
    Scheduler scheduler_;
    std::unique_ptr<Tweens> tweens_;

    std::vector<SceneEntry> build_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> requested_;

    std::uint64_t frame_ = 0;
    bool first_frame_ = true;
    double time_ = 0, delta_ = 0, real_ = 0;

    std::vector<Component*> setup_queue_;
    std::vector<Object*> destroy_queue_;
    // Pointer id -> the object it went down on, and where the object last heard of it.
    struct Capture {
        Object* object;
        Vec2 at;
        bool handed_over = false;
        bool lifted = false; // handed over as it lifted: it comes up at the next pointer phase
    };
    std::map<int, Capture> captures_;

    std::vector<std::string> log_lines_;
    bool log_to_stderr_ = true;
    std::vector<EventSink*> sinks_;
    bool quit_ = false;
    bool drawing_ = true;
    bool paused_ = false;
    ShownFrame shown_;   // what the last frame drawn shows
    bool still_ = false; // the last frame showed nothing new
};

} // namespace engine
