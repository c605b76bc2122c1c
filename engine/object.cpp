/*
 * Keeps the object tree consistent and derives from it what depends on the parents: paths, world
 * transforms and whether an object is active. Changes of parent or of the own active flag run
 * through update_hierarchy_activation, which tells the World about each object whose state flips.
 * Until the scene is live, the flags and links are only stored and no such calls are made.
 * Components added at run time get their first lifecycle calls in attach.
 */
#include "engine/object.h"

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/world.h"

#include <algorithm>

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Object::~Object() = default;

World& Object::world() const {
    return scene_->world();
}

std::string Object::path() const {
    std::vector<const Object*> chain;
    std::size_t size = 0;
    for (const Object* o = this; o; o = o->parent_) {
        chain.push_back(o);
        size += o->name_.size() + 1;
    }
    std::string out;
    out.reserve(size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

Object* Object::child(std::string_view n) const {
    for (Object* c : children_)
        if (c->name_ == n) return c;
    return nullptr;
}

void Object::set_parent(Object* parent) {
    if (parent == parent_) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) return; // never under our own subtree
    // An object stands in one list, its parent's children or the scene's roots, so it must leave
    // the old list before parent_ changes. It joins the new one at the end.
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::erase(from, this);
    parent_ = parent;
    (parent ? parent->children_ : scene_->roots_).push_back(this);
    if (scene_->live() && !destroyed_)
        update_hierarchy_activation(parent ? parent->active_in_hierarchy_ : true);
}

void Object::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (!scene_->live() || destroyed_) return;
    update_hierarchy_activation(parent_ ? parent_->active_in_hierarchy_ : true);
}

// Active means that the object and all its ancestors are switched on. Hiding a parent leaves
// active_self_ of its children alone, so showing it again brings back just those that were on. The
// flag is set before the World is told, and a parent is handled before its children.
void Object::update_hierarchy_activation(bool parent_active) {
    bool now = parent_active && active_self_ && !destroyed_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        if (now)
            world().activated(*this);
        else
            world().deactivated(*this);
    }
    // Goes by index because activation can run component code that adds children, which would
    // invalidate the iterators of a range-for.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->update_hierarchy_activation(active_in_hierarchy_);
}

Mat4 Object::world_matrix() const {
    Mat4 m = local_matrix();
    for (Object* p = parent_; p; p = p->parent_)
        m = p->local_matrix() * m;
    return m;
}

Vec3 Object::world_position() const {
    return parent_ ? parent_->world_matrix().point(position_) : position_;
}

void Object::set_world_position(Vec3 p) {
    position_ = parent_ ? parent_->world_matrix().inverse().point(p) : p;
}

float Object::world_rotation_z() const {
    float z = rotation_.z;
    for (Object* p = parent_; p; p = p->parent_)
        z += p->rotation_.z;
    return z;
}

void Object::set_world_rotation_z(float degrees) {
    // Only z changes. Under a parent at 30 degrees, asking for 90 stores 60.
    rotation_.z = degrees - (parent_ ? parent_->world_rotation_z() : 0.0f);
}

bool Object::send(std::string_view handler, std::optional<std::int32_t> arg) {
    return world().send(*this, handler, arg);
}

void Object::attach(std::unique_ptr<Component> c, const std::type_info& type) {
    const ComponentInfoBase* info = world().registry().find(type);
    // Checked before the component is added, so an unregistered type leaves the object unchanged.
    if (!info) throw std::logic_error(std::string("component type not registered: ") + type.name());
    attach_loaded(std::move(c), *info);
    // Refers to the component itself, not to its slot in the vector, so it stays good if
    // scene_start adds further components.
    Component& added = *components_.back();
    if (scene_->live() && active_in_hierarchy_) {
        added.awoken_ = true;
        world().guarded(added, "scene_start", [&] { added.scene_start(); });
        // Read after the scene_start step, so a component that is disabled by then gets neither
        // on_enable nor a place in the setup queue.
        if (added.enabled_) {
            world().guarded(added, "on_enable", [&] { added.on_enable(); });
            world().queue_setup(added);
        }
    }
}

void Object::attach_loaded(std::unique_ptr<Component> c, const ComponentInfoBase& info) {
    c->object_ = this;
    c->info_ = &info;
    components_.push_back(std::move(c));
}

} // namespace engine
