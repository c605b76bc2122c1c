/*
 * Owns and looks up a scene's objects: all_ owns them in creation order, while roots_ and each
 * object's children hold plain pointers into it, the tree that both searches go down.
 */
#include "engine/scene.h"

namespace engine {

Scene::~Scene() {
    // Components go before objects so that none sees a half-destroyed neighbour.
    for (auto& o : all_)
        o->components_.clear();
}

Object& Scene::create(std::string name, Object* parent) {
    all_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& o = *all_.back();
    o.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(&o);
    return o;
}

Object* Scene::find(std::string_view name) const {
    Object* found = nullptr;
    auto look = [&](auto& self, Object& o) -> void {
        // An inactive object hides its whole subtree, and once something is found the calls still
        // to come return at once.
        if (found || !o.active_in_hierarchy()) return;
        if (o.name() == name) {
            found = &o;
            return;
        }
        for (Object* c : o.children())
            self(self, *c);
    };
    for (Object* r : roots_)
        look(look, *r);
    return found;
}

Object* Scene::find_path(std::string_view path) const {
    const std::vector<Object*>* level = &roots_;
    Object* at = nullptr;
    while (true) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        at = nullptr;
        for (Object* o : *level)
            if (o->name() == part) {
                at = o;
                break;
            }
        if (!at) return nullptr;
        if (slash == std::string_view::npos) return at;
        // For "a/b" the first turn matches root a, leaves "b" and goes on among a's children.
        path.remove_prefix(slash + 1);
        level = &at->children();
    }
}

} // namespace engine
