// A live scene: its objects, in creation order and as a tree.
#pragma once

#include "engine/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class Scene {
  public:
    Scene(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    // Whether the scene is running (its objects get lifecycle calls) rather than being built.
    bool live() const { return live_; }

    // A new object, inactive in the hierarchy until World::activate_new (or the scene going live).
    Object& create(std::string name, Object* parent = nullptr);
    const std::vector<Object*>& roots() const { return roots_; }
    // Every object ever made in the scene, in creation order (destroyed ones included).
    const std::vector<std::unique_ptr<Object>>& all() const { return all_; }

    // The first object in tree order that is active in the hierarchy and has this exact name.
    Object* find(std::string_view name) const;
    // The object at a path of names joined by '/' from a root, active or not.
    Object* find_path(std::string_view path) const;
    // Calls f for every object that is not destroyed, in tree order.
    template <class F> void walk(F&& f) const {
        for (Object* r : roots_)
            walk_from(*r, f);
    }

  private:
    friend class World;
    friend class Object;
    template <class F> static void walk_from(Object& o, F& f) {
        f(o);
        for (std::size_t i = 0; i < o.children().size(); ++i)
            walk_from(*o.children()[i], f);
    }
    World* world_;
    std::string name_;
    std::vector<std::unique_ptr<Object>> all_;
    std::vector<Object*> roots_;
    bool live_ = false;
};

} // namespace engine
