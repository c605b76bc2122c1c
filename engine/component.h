// Components: the behaviour attached to objects.
//
// The engine calls a component's hooks in this order (pinned by tests/engine/lifecycle_test.cpp):
//   scene_start  once, when its object is first active in a running scene: at scene start, or
//                later when an object that started hidden is first shown. Runs whether or not the
//                component is enabled.
//   on_enable    each time the component becomes enabled on an active object (also right after
//                scene_start when it starts enabled).
//   setup        once, just before its first update: in the setup phase of the first frame in
//                which it is enabled and its object active.
//   update       every frame while enabled and active.
//   on_disable   each time it stops being enabled on an active object.
// Pointer hooks run on the enabled components of the object whose collider a pointer went down on
// (of the colliders under it, the one whose own picture is drawn there, topmost first; where no
// such picture is, the nearest along the ray, and of several met at one distance the one drawn on
// top: World::target_at, picking.h).
// A component never outlives its object; objects are owned by their scene.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class Object;
class World;
class Sequence;
struct ComponentInfoBase;

// A pointer as the pointer hooks see it: the mouse (id -1) or one finger.
struct Pointer {
    int id = -1;
    Vec2 position; // window pixels, origin top left
    // It went down on another object, which handed it over (World::hand_over): no tap of this one.
    bool handed_over = false;
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    World& world() const;
    const ComponentInfoBase& info() const { return *info_; }
    const std::string& type_name() const;

    bool enabled() const { return enabled_; }
    // Enabling on an active object runs on_enable (and schedules setup the first time);
    // disabling runs on_disable. Running sequences are not touched.
    void set_enabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool is_active_and_enabled() const;

    // Starts a timed sequence owned by this component's object: its first steps run at once, up
    // to its first wait. It dies when the object is deactivated or destroyed, or the scene ends.
    void start(Sequence sequence);

    virtual void scene_start() {}
    virtual void on_enable() {}
    virtual void setup() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void pointer_down(const Pointer&) {}
    virtual void pointer_drag(const Pointer&) {}
    virtual void pointer_up(const Pointer&) {}

  private:
    friend class Object;
    friend class World;
    friend class SceneLoader;
    Object* object_ = nullptr;
    const ComponentInfoBase* info_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool setup_queued_ = false;
};

} // namespace engine
