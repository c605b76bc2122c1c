/*
 * Turns parsed scene JSON into a Scene by one recursive descent, then settles what had to wait for
 * the whole tree. While a component loads, its fields and hooks can hand callbacks to the Loader
 * through the LoadContext overrides; each callback is stored with the object and key being read at
 * that moment (current_). resolve() later runs the reference callbacks and then the checks, and
 * check_places() measures the combined transforms last. Errors raised deeper down travel as
 * DataError and gain the file, object path and key where they are caught, through fail().
 */
#include "engine/scene_loader.h"

#include "engine/quoted.h"
#include "engine/world.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

std::string quote(const std::string& s) {
    return quoted_name(s);
}

// Deeper trees are refused at load, so no walk over a scene's objects can run out of stack.
constexpr int max_depth = 100;
// The playing scene has a few hundred objects; a scene of many thousands is a mistake, and its
// loading time and memory stay bounded.
constexpr std::size_t max_objects = 10'000;

// Bounds of an object's place, in world units, degrees and factors (docs/scene-format.md): far
// beyond any room, yet never near what a float or a pixel coordinate cannot hold.
constexpr double max_position = 100'000;
constexpr double max_rotation = 3600;
constexpr double max_scale = 10'000;
// Where objects end up once their parents' places are applied.
constexpr float max_world_position = 1e6f;
// Needed beside the limit for one object: two nested scales of 1,000 each pass max_scale, yet
// together they make 1,000,000.
constexpr float max_world_scale = 1e5f;

// The standard library has no hash for a pair, so the two halves are mixed here. Equality still
// compares parent and name in full, so a collision costs time and never yields the wrong object.
struct ChildKeyHash {
    std::size_t operator()(const std::pair<const Object*, std::string_view>& k) const {
        return std::hash<const Object*>()(k.first) * 31 + std::hash<std::string_view>()(k.second);
    }
};

// Lives for one SceneLoader::load call. It borrows the world, the scene and the caller's file
// string, so it must not outlive them.
class Loader final : public LoadContext {
  public:
    Loader(World& world, Scene& scene, const std::string& file) : world_(world), scene_(scene), file_(file) {}

    // Never returns, which is why callers go on to use a value they have just tested. An empty
    // object or key is left out of the message.
    [[noreturn]] void fail(const std::string& object, const std::string& key, const std::string& what) const {
        std::string where = file_;
        if (!object.empty()) where += ": object " + quote(object);
        if (!key.empty()) where += ": key " + quote(key);
        throw DataError(where + ": " + what);
    }

    // Roots come in with a null parent and depth 1; load_object calls back with depth + 1 for
    // children.
    void load_objects(const Json& list, Object* parent, const std::string& key, int depth) {
        if (!list.is_array()) fail(parent ? parent->path() : "", key, "expected a list of objects");
        // Level 100 may hold objects, level 101 may not, though an empty list there passes. parent
        // is not null here, since only a "children" list gets past depth 1.
        if (depth > max_depth && !list.empty())
            fail(parent->path(), key, "objects nest more than " + std::to_string(max_depth) + " deep");
        // The index goes into the key, so an error reads like "children[2]", relative to the
        // parent whose path is reported.
        for (std::size_t i = 0; i < list.size(); ++i)
            load_object(list[i], parent, key + "[" + std::to_string(i) + "]", depth);
    }

    // Until the object exists, errors name its parent and its index in the list; after create they
    // name its own path. Objects are made parent first: a root a with child b, followed by a root
    // c, gives the order a, b, c.
    void load_object(const Json& j, Object* parent, const std::string& key, int depth) {
        std::string parent_path = parent ? parent->path() : "";
        if (!j.is_object()) fail(parent_path, key, "expected an object");
        auto name_it = j.find("name");
        // The tests run left to right, so get is reached only for a string that is there.
        if (name_it == j.end() || !name_it->is_string() || name_it->get<std::string>().empty())
            fail(parent_path, key + ".name", "every object needs a non-empty name");
        std::string name = name_it->get<std::string>();
        // find_path splits at '/', so an object with one in its name could not be referred to.
        if (name.find('/') != std::string::npos) fail(parent_path, key + ".name", "names may not hold '/'");
        // Tested before create, so the object that would be number 10,001 is refused and never
        // made.
        if (scene_.all().size() == max_objects)
            fail(parent_path, key,
                 "more than " + std::to_string(max_objects) +
                     " objects in one scene (no room needs as many)");
        Object& o = scene_.create(name, parent);
        const std::string path = o.path();
        // Sets the object's own state and refuses unknown keys. Components and children wait until
        // after the loop, so they always meet a parent whose active flag and place are set,
        // whatever order the keys come in.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            try {
                // Already read above; the empty branch keeps it from being refused as unknown, as
                // do those for components and children.
                if (k == "name") {
                } else if (k == "active") {
                    bool a = true;
                    FieldTraits<bool>::load(v, a, *this);
                    o.set_active(a);
                } else if (k == "position" || k == "rotation" || k == "scale") {
                    // Scale starts from ones, because a zero factor would flatten the object.
                    Vec3 value = k == "scale" ? Vec3{1, 1, 1} : Vec3{};
                    FieldTraits<Vec3>::load(v, value,
                                            k == "position"   ? max_position
                                            : k == "rotation" ? max_rotation
                                                              : max_scale);
                    if (k == "position") o.set_local_position(value);
                    if (k == "rotation") o.set_rotation(value);
                    if (k == "scale") o.set_local_scale(value);
                } else if (k == "components") {
                } else if (k == "children") {
                } else {
                    // Thrown rather than passed to fail, since the handler below adds the path and
                    // key.
                    throw DataError("unknown key (an object has name, active, position, rotation, scale, "
                                    "components, children)");
                }
            } catch (const DataError& e) {
                // The field loaders are not told which object they load for, so the place is added
                // here. A throw from a handler leaves this try block, so the message is wrapped
                // once per level.
                fail(path, k, e.what());
            }
        }
        if (auto c = j.find("components"); c != j.end()) {
            if (!c->is_array()) fail(path, "components", "expected a list of components");
            for (std::size_t i = 0; i < c->size(); ++i)
                load_component((*c)[i], o, "components[" + std::to_string(i) + "]");
        }
        if (auto c = j.find("children"); c != j.end()) load_objects(*c, &o, "children", depth + 1);
    }

    // Looks up the type, attaches a new component, fills it key by key and then runs the type's
    // load checks.
    void load_component(const Json& j, Object& o, const std::string& key) {
        const std::string path = o.path();
        if (!j.is_object()) fail(path, key, "expected a component");
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) fail(path, key + ".type", "every component needs a type");
        const ComponentInfoBase* info = world_.registry().find(t->get<std::string>());
        if (!info) {
            std::string known;
            for (auto& n : world_.registry().names())
                known += (known.empty() ? "" : ", ") + n;
            fail(path, key + ".type",
                 "unknown component type " + quote(t->get<std::string>()) + " (known: " + known + ")");
        }
        auto c = info->create();
        // Taken before the move: ownership passes to the object, but the component stays where it
        // is, so the reference holds.
        Component& comp = *c;
        // Attached before any field is read, so loaders and hooks work on a component that already
        // has its object.
        o.attach_loaded(std::move(c), *info);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type") continue;
            // Must be set before each load, because defer_object and defer_check copy it.
            // Otherwise an error found in resolve() would name the wrong key.
            current_ = {path, key + "." + k};
            try {
                // Common to every component type and matched before the type's own fields, so a
                // field registered as "enabled" would not be reached.
                if (k == "enabled") {
                    bool e = true;
                    FieldTraits<bool>::load(it.value(), e, *this);
                    comp.set_enabled(e);
                } else if (const FieldBase* f = info->field(k)) {
                    f->load(comp, it.value(), *this);
                } else {
                    // Keys that are no plain field go to the type's hooks. The loop does not stop
                    // at a match, so every hook under that name runs.
                    bool found = false;
                    for (auto& [name, hook] : info->load_keys)
                        if (name == k) {
                            hook(comp, it.value(), *this);
                            found = true;
                        }
                    // The message lists both plain fields and hook keys, since either is valid
                    // here.
                    if (!found) {
                        std::string known;
                        for (auto& f2 : info->fields)
                            known += (known.empty() ? "" : ", ") + f2->name;
                        for (auto& lk : info->load_keys)
                            known += (known.empty() ? "" : ", ") + lk.first;
                        throw DataError("unknown field of " + info->name +
                                        (known.empty() ? " (it has none)" : " (fields: " + known + ")"));
                    }
                }
            } catch (const DataError& e) {
                fail(path, key + "." + k, e.what());
            }
        }
        // From here the place is the component as a whole, so a check deferred below is not blamed
        // on the last field read. The checks run once all fields are in, so they may compare
        // fields in any order.
        current_ = {path, key};
        for (auto& check : info->load_checks)
            check(comp, *this);
    }

    // Positions and scales within bounds can still multiply out of them down a deep tree.
    void check_places() const {
        scene_.walk([&](const Object& o) {
            Mat4 m = o.world_matrix();
            for (int col = 0; col < 3; ++col) {
                // A column's length is how far the matrix stretches that axis, whatever the
                // rotation.
                Vec3 axis{m.at(0, col), m.at(1, col), m.at(2, col)};
                // Written as a negated <= so that NaN, which fails every comparison, is refused
                // too; the position test below does the same.
                if (!(length(axis) <= max_world_scale))
                    fail(o.path(), "scale",
                         "with its parents' scales it is more than " +
                             std::to_string(static_cast<int>(max_world_scale)) + " times its size");
            }
            // Column 3 holds the translation. A child at 200 under a parent scaled by 10,000 lands
            // at 2,000,000 and is refused, though each value is within its own bound.
            for (int row = 0; row < 3; ++row)
                if (!(std::fabs(m.at(row, 3)) <= max_world_position))
                    fail(o.path(), "position",
                         "with its parents' places it lies more than " +
                             std::to_string(static_cast<int>(max_world_position)) + " world units out");
        });
    }

    // The first child of each name under each parent (nullptr for the roots), so that resolving
    // every reference costs the length of its path, not a search through its siblings.
    using ChildIndex = std::unordered_map<std::pair<const Object*, std::string_view>, Object*, ChildKeyHash>;
    // The keys view the objects' names without copying them, so the index is good only while the
    // objects live and keep their names. try_emplace leaves an existing entry alone, so of
    // siblings sharing a name the first in tree order wins.
    ChildIndex index_children() const {
        ChildIndex index;
        index.reserve(scene_.all().size());
        scene_.walk([&](Object& o) { index.try_emplace({o.parent(), std::string_view(o.name())}, &o); });
        return index;
    }

    // For "room/lamp" it looks up "room" under null, drops five characters, then looks up "lamp"
    // under that room. An empty part, as in "room/", finds nothing, since load_object refuses
    // empty names.
    static Object* find_path(const ChildIndex& index, std::string_view path) {
        Object* at = nullptr;
        while (true) {
            auto slash = path.find('/');
            auto it = index.find({at, path.substr(0, slash)});
            if (it == index.end()) return nullptr;
            at = it->second;
            if (slash == std::string_view::npos) return at;
            path.remove_prefix(slash + 1);
        }
    }

    // An assign callback may still add checks, which run afterwards, but must not defer another
    // reference: that would grow deferred_ while it is being walked. Likewise a check must not
    // defer a check.
    void resolve() {
        const ChildIndex index = index_children();
        for (auto& d : deferred_) {
            // An empty path means no object: the callback gets null and no error is raised. A path
            // that is given must lead somewhere.
            Object* target = d.path.empty() ? nullptr : find_path(index, d.path);
            if (!d.path.empty() && !target) fail(d.object, d.key, "no object at path " + quote(d.path));
            try {
                d.assign(target);
            } catch (const DataError& e) {
                fail(d.object, d.key, e.what());
            }
        }
        // Runs after every reference is assigned, so a check may follow any of them.
        for (auto& c : checks_) {
            try {
                c.check();
            } catch (const DataError& e) {
                fail(c.object, c.key, e.what());
            }
        }
    }

    void defer_object(const std::string& path, std::function<void(Object*)> assign) override {
        deferred_.push_back({current_.object, current_.key, path, std::move(assign)});
    }
    void defer_check(std::function<void()> check) override {
        checks_.push_back({current_.object, current_.key, std::move(check)});
    }
    // Never null, as the lookup gives a reference; the object belongs to the world's assets.
    const SpriteCollection* collection(const std::string& path) override {
        return &world_.assets().collection(path);
    }
    const AudioClip* clip(const std::string& path) override { return &world_.assets().clip(path); }
    // A type that is not registered falls back to the name the compiler gives it, which differs
    // between compilers.
    std::string type_name(const std::type_info& type) const override {
        const ComponentInfoBase* info = world_.registry().find(type);
        return info ? info->name : type.name();
    }

  private:
    struct Where {
        std::string object, key;
    };
    // Keeps its own copies of object and key, as current_ has moved on by the time it is used.
    struct Deferred {
        std::string object, key, path;
        std::function<void(Object*)> assign;
    };
    struct Check {
        std::string object, key;
        std::function<void()> check;
    };
    World& world_;
    Scene& scene_;
    const std::string& file_;
    Where current_;
    std::vector<Deferred> deferred_;
    std::vector<Check> checks_;
};

} // namespace

// The scene is handed over only when every pass succeeds; if one throws, the unique_ptr destroys
// the partly built scene.
std::unique_ptr<Scene> SceneLoader::load(World& world, const std::string& name, const Json& data,
                                         const std::string& file) {
    auto scene = std::make_unique<Scene>(world, name);
    Loader loader(world, *scene, file);
    if (!data.is_object()) loader.fail("", "", "a scene file holds one JSON object");
    // "name" is allowed but not read: the scene takes its name from the argument.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "objects" && it.key() != "name")
            loader.fail("", it.key(), "unknown key (a scene has name and objects)");
    auto objects = data.find("objects");
    if (objects == data.end()) loader.fail("", "objects", "a scene needs a list of objects");
    loader.load_objects(*objects, nullptr, "objects", 1);
    loader.resolve();
    // Comes last, so it measures the places as the callbacks have left them.
    loader.check_places();
    return scene;
}

} // namespace engine
