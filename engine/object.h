// Objects: the named nodes of a scene, with a transform, children and components.
//
// Objects are owned by their scene and live until the scene is unloaded. destroy() takes an object
// out of the game at the end of the frame (it is deactivated, unparented, loses its sequences and
// tweens and is never found again); its memory goes with the scene, so a stale pointer held by a
// component is never left dangling.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;
class World;

class Object {
  public:
    Object(Scene& scene, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    // Names from the root down, joined by '/'.
    std::string path() const;
    Scene& scene() const { return *scene_; }
    World& world() const;
    bool destroyed() const { return destroyed_; }

    // Hierarchy. set_parent keeps the local transform; pass nullptr for a root object.
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    void set_parent(Object* parent);
    // The child with this exact name, active or not.
    Object* child(std::string_view name) const;

    // Activation. Showing an object that was never active runs its components' scene_start.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // Transform: local position, Euler rotation in degrees (see math.h) and local scale.
    Vec3 local_position() const { return position_; }
    void set_local_position(Vec3 p) { position_ = p; }
    Vec3 rotation() const { return rotation_; }
    void set_rotation(Vec3 euler_degrees) { rotation_ = euler_degrees; }
    Vec3 local_scale() const { return scale_; }
    void set_local_scale(Vec3 s) { scale_ = s; }
    Mat4 local_matrix() const { return Mat4::trs(position_, rotation_, scale_); }
    Mat4 world_matrix() const;
    Vec3 world_position() const;
    void set_world_position(Vec3 p);
    // Rotation about z in world space: own z plus the parents' z (2D scenes rotate about z only).
    float world_rotation_z() const;
    void set_world_rotation_z(float degrees);

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Adds a component of a registered type at run time; it gets its lifecycle calls like one
    // loaded with the scene.
    template <class T> T& add() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c), typeid(T));
        return ref;
    }

    // Sends a named message to this object's components (see World::send).
    bool send(std::string_view handler, std::optional<std::int32_t> arg = std::nullopt);

    // For loaders and copies: adds a component without lifecycle calls.
    void attach_loaded(std::unique_ptr<Component> c, const ComponentInfoBase& info);

  private:
    friend class World;
    friend class SceneLoader;
    friend class Scene;
    void attach(std::unique_ptr<Component> c, const std::type_info& type);
    void update_hierarchy_activation(bool parent_active);

    Scene* scene_;
    std::string name_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 position_;
    Vec3 rotation_;
    Vec3 scale_{1, 1, 1};
    bool active_self_ = true;
    bool active_in_hierarchy_ = false; // false until the scene goes live
    bool destroyed_ = false;
    bool ever_active_ = false;
};

} // namespace engine
