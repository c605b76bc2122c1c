// A headless world for tests: the null backend, every engine and game type registered, scenes
// given as JSON text, a manual clock, pointer helpers, and a recorder of what happened.
#pragma once

#include "engine/world.h"

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Event {
    std::uint64_t frame;
    double time;
    std::string kind;   // scene, log, sound, url, message
    std::string text;   // scene name, log line, clip, url, or message name
    std::string object; // sound: the source; message: the target
    std::optional<std::int32_t> arg;
};

class Recorder : public engine::EventSink {
  public:
    explicit Recorder(engine::World& w) : world_(w) {}
    void scene_started(const std::string& name) override { add("scene", name); }
    void logged(const std::string& line) override { add("log", line); }
    void sound(const std::string& clip, const std::string& object) override { add("sound", clip, object); }
    void url(const std::string& url, bool) override { add("url", url); }
    void message(const std::string& target, const std::string& name,
                 std::optional<std::int32_t> arg) override {
        add("message", name, target, arg);
    }
    // The events of one kind, in order.
    std::vector<Event> of(const std::string& kind) const;
    // Texts of the events of one kind.
    std::vector<std::string> texts(const std::string& kind) const;
    std::vector<Event> events;

  private:
    void add(std::string kind, std::string text, std::string object = {},
             std::optional<std::int32_t> arg = {});
    engine::World& world_;
};

class TestWorld {
  public:
    // Assets default to the test data folder (tests/data); pass DOLLROOM_ASSETS for the game's.
    explicit TestWorld(std::string assets_root = DOLLROOM_TEST_DATA);

    engine::NullBackend backend;
    engine::Registry registry;
    engine::Assets assets;
    engine::World world;
    Recorder recorder{world};

    // Adds a scene to the build from JSON text (throws engine::DataError like a bad file would).
    void add_scene(const std::string& name, const std::string& json);
    // Adds a scene file of the assets folder ("scenes/main.json").
    void add_scene_file(const std::string& name, const std::string& relative_path);
    // Loads a scene and runs the frame that starts it.
    void start(const std::string& name, double dt = 1.0 / 60);
    // Runs frames of dt seconds.
    void step(int frames = 1, double dt = 1.0 / 60);
    // Runs frames until at least `seconds` more game time has passed (at least one frame).
    void run_for(double seconds, double dt = 1.0 / 60);

    engine::Object& object(const std::string& path);
    // The window point over the centre of an object's collider (or its position).
    engine::Vec2 screen_of(const engine::Object& o);

    // Pointer events, seen at the next frame.
    void mouse_down(engine::Vec2 at);
    void mouse_move(engine::Vec2 at);
    void mouse_up();
    void touch_down(std::int64_t finger, engine::Vec2 at);
    void touch_move(std::int64_t finger, engine::Vec2 at);
    void touch_up(std::int64_t finger);
    void touch_cancel(std::int64_t finger);

  private:
    engine::Vec2 mouse_at_;
    std::vector<std::pair<std::int64_t, engine::Vec2>> fingers_;
};

// A scene's objects as JSON text: wraps `objects` with a main camera at z -10 (size 5).
std::string scene_with_camera(const std::string& objects_json);

} // namespace test_support
