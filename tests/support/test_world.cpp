/*
 * Drives an engine world from test code: scenes go in as JSON text or files, frames advance only
 * when a helper asks, and pointer calls queue events on the backend for a later frame. The
 * recorder is attached as a sink during construction, so it collects what the world reports from
 * then on. A scene has to be added before it is started, and input needs a following frame to take
 * effect.
 */
#include "test_world.h"

#include "engine/camera.h"
#include "game/platform/registration.h"

#include <fstream>
#include <stdexcept>

namespace test_support {

std::vector<Event> Recorder::of(const std::string& kind) const {
    std::vector<Event> out;
    for (auto& e : events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<std::string> Recorder::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (auto& e : events)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

// Stamps the event with the world's frame count and time at the moment of the call, so events stay
// in arrival order.
void Recorder::add(std::string kind, std::string text, std::string object, std::optional<std::int32_t> arg) {
    events.push_back(
        {world_.frame_count(), world_.time(), std::move(kind), std::move(text), std::move(object), arg});
}

// Returns its argument so that registration can happen inside the constructor's initializer list:
// registry is declared before world, and is therefore filled by the time world is constructed with
// it.
static engine::Registry& registered(engine::Registry& r) {
    game::register_all(r);
    return r;
}

TestWorld::TestWorld(std::string assets_root)
    : assets(std::move(assets_root)), world(registered(registry), backend, assets) {
    world.set_log_to_stderr(false);
    world.add_sink(&recorder);
}

void TestWorld::add_scene(const std::string& name, const std::string& json) {
    world.add_scene(name, engine::Json::parse(json), name + ".json");
}

void TestWorld::add_scene_file(const std::string& name, const std::string& relative_path) {
    std::ifstream in(assets.resolve(relative_path));
    if (!in) throw std::runtime_error("no scene file " + relative_path);
    world.add_scene(name, engine::Json::parse(in), relative_path);
}

void TestWorld::start(const std::string& name, double dt) {
    world.load_scene(name);
    world.frame(dt);
}

void TestWorld::step(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        world.frame(dt);
}

void TestWorld::run_for(double seconds, double dt) {
    // The 1e-9 slack absorbs rounding in the summed time. With steps of 1/60, asking for 0.05
    // should take three frames, but a sum a hair below 0.05 would otherwise cost a fourth.
    double until = world.time() + seconds - 1e-9;
    do
        world.frame(dt);
    while (world.time() < until);
}

engine::Object& TestWorld::object(const std::string& path) {
    engine::Object* o = world.find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

engine::Vec2 TestWorld::screen_of(const engine::Object& o) {
    engine::Camera* cam = world.main_camera();
    if (!cam) throw std::runtime_error("no main camera");
    engine::Vec3 p = o.world_position();
    // The collider's centre is in the object's local space, so the world matrix must be applied
    // before projecting.
    if (auto* box = o.get<engine::BoxCollider>()) p = o.world_matrix().point(box->center);
    return cam->world_to_screen(p);
}

void TestWorld::mouse_down(engine::Vec2 at) {
    mouse_at_ = at;
    backend.push({engine::InputEvent::Kind::mouse_down, 0, at});
}
void TestWorld::mouse_move(engine::Vec2 at) {
    mouse_at_ = at;
    backend.push({engine::InputEvent::Kind::mouse_move, 0, at});
}
void TestWorld::mouse_up() {
    // A release takes no position, so it reuses the one from the last press or move.
    backend.push({engine::InputEvent::Kind::mouse_up, 0, mouse_at_});
}

void TestWorld::touch_down(std::int64_t finger, engine::Vec2 at) {
    fingers_.emplace_back(finger, at);
    backend.push({engine::InputEvent::Kind::finger_down, finger, at});
}
void TestWorld::touch_move(std::int64_t finger, engine::Vec2 at) {
    for (auto& f : fingers_)
        if (f.first == finger) f.second = at;
    backend.push({engine::InputEvent::Kind::finger_move, finger, at});
}
void TestWorld::touch_up(std::int64_t finger) {
    engine::Vec2 at;
    // There is no early exit, so if a finger id was pressed more than once, its latest entry
    // supplies the position.
    for (auto& f : fingers_)
        if (f.first == finger) at = f.second;
    backend.push({engine::InputEvent::Kind::finger_up, finger, at});
}
void TestWorld::touch_cancel(std::int64_t finger) {
    backend.push({engine::InputEvent::Kind::finger_cancel, finger, {}});
}

std::string scene_with_camera(const std::string& objects_json) {
    std::string camera = R"({"name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "main": true, "size": 5}]})";
    std::string rest = objects_json;
    // Blank text must add no comma, because JSON rejects a trailing one in an array. Otherwise the
    // text is spliced in as comma-separated objects without enclosing brackets.
    auto first = rest.find_first_not_of(" \n\t");
    bool empty = first == std::string::npos;
    return "{\"objects\": [" + camera + (empty ? "" : ", " + rest) + "]}";
}

} // namespace test_support
