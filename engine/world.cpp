/*
 * Runs the game one frame at a time: frame() sets the clocks, swaps in a requested scene, reads
 * input, then runs setups, pointer events, updates, sequences and tweens before it draws and
 * unlinks destroyed objects. Activating an object feeds the setup queue, so a component is enabled
 * first and set up later. Picking and drawing both start from pictures_of(), so touches follow the
 * same corners and order as the picture on screen. Queues, captures, sequences and tweens refer to
 * objects of the current scene and are emptied before that scene is released.
 */
#include "engine/world.h"

#include "engine/cover.h"
#include "engine/fault.h"
#include "engine/picking.h"
#include "engine/quoted.h"
#include "engine/scene_loader.h"
#include "engine/sprite.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <unordered_map>

namespace engine {

World::World(Registry& registry, Backend& backend, Assets& assets)
    : registry_(registry), backend_(backend), assets_(assets), tweens_(std::make_unique<Tweens>(*this)) {
    // The callback captures nothing and gets the world back through the user pointer, so the world
    // must stay at the same address while the scheduler can still report.
    scheduler_.set_error_report(
        [](void* user, Component* owner, const std::string& what) {
            static_cast<World*>(user)->report_fault(*owner, "sequence", what);
        },
        this);
}

World::~World() {
    // Sequences and tweens refer to components and objects of the scene, so they are dropped
    // before it.
    scheduler_.clear();
    tweens_->clear();
    scene_.reset();
}

void World::add_scene(const std::string& name, Json data, const std::string& file) {
    add_scene(build_scene(name, std::move(data), file, backend_.screen_size(), backend_.insets()));
}

World::SceneEntry World::build_scene(const std::string& name, Json data, const std::string& file, Vec2 screen,
                                     ScreenInsets insets) {
    // Built once to find every problem of the data now.
    auto built = SceneLoader::load(*this, name, data, file);
    // The built scene is gone once this returns, yet the draw items keep pointing at image names
    // inside the collections' frames. Those collections must therefore outlive the entry.
    std::vector<DrawItem> opening = draw_list_of(*built, true, false, screen, insets);
    return {name, std::move(data), file, std::move(opening), screen};
}

void World::add_scene(SceneEntry scene) {
    build_.push_back(std::move(scene));
}

void World::prefetch_scene(std::string_view name, bool soon) {
    for (const SceneEntry& e : build_) {
        Vec2 screen = backend_.screen_size();
        // After a resize the sizes are stale: better made when drawn than made wrong.
        if (e.name == name && screen.x == e.opening_screen.x && screen.y == e.opening_screen.y)
            backend_.prefetch(e.opening, soon);
    }
}

bool World::has_scene(std::string_view name) const {
    return std::any_of(build_.begin(), build_.end(), [&](const SceneEntry& e) { return e.name == name; });
}

const std::string& World::first_scene() const {
    static const std::string none;
    return build_.empty() ? none : build_.front().name;
}

std::vector<std::string> World::scene_names() const {
    std::vector<std::string> names;
    for (const SceneEntry& e : build_)
        names.push_back(e.name);
    return names;
}

// Only records the name; the switch happens at step 2 of the next frame() call, so the caller's
// scene stays alive until then. A later request replaces an earlier one. Refusing unknown names
// here is what lets switch_scene() use its search result without testing it.
void World::load_scene(std::string_view name) {
    if (!has_scene(name)) {
        log("no scene named " + quoted_name(name) + " in the build");
        return;
    }
    requested_ = std::string(name);
}

void World::frame(double game_dt, double real_dt) {
    // 1. clocks: the first frame is at time 0.
    if (first_frame_) {
        // The times passed to the first call are ignored, so whatever went by before it does not
        // count, and frame_ starts rising with the second call.
        first_frame_ = false;
        delta_ = 0;
    } else {
        ++frame_;
        delta_ = game_dt;
        time_ += game_dt;
        real_ += real_dt;
    }
    scheduler_.set_clock({frame_, time_, real_});
    // 2. scene switch
    if (requested_) switch_scene();
    // 3. input
    std::vector<InputEvent> events;
    backend_.poll(events, quit_);
    input_.apply(events);
    if (input_.take_finger_overflow())
        log("input: more than " + std::to_string(Input::max_fingers) +
            " fingers down at once: the others are ignored until some lift");
    // 4. setup
    run_setups();
    // 5. pointers
    deliver_pointers();
    // 6. update
    run_updates();
    // 7. sequences
    scheduler_.resume_due();
    // 8. tweens
    tweens_->advance(delta_);
    // 9. draw (not once the window is closing: nobody would see it, and the exit waits for it),
    // and only what shows something new: a still screen costs no drawing
    still_ = false;
    if (drawing_ && !quit_) {
        std::vector<DrawItem> list = draw_list();
        drop_covered(list, backend_);
        // still_ keeps the result of the comparison even when needs_redraw() forces a drawing,
        // because idle_for() asks whether the content changed, not whether it was drawn.
        still_ = shown_.same(list);
        if (!still_ || backend_.needs_redraw()) {
            backend_.draw(list);
            shown_.keep(list);
        }
    }
    // 10. end
    finish_destroys();
}

// Gives 0 as soon as anything is pending that the next frame must handle; otherwise the wait is up
// to the next due sequence. still_ is also false when the last frame skipped the drawing step, so
// that case gives 0 too.
double World::idle_for() const {
    if (!still_ || requested_ || !setup_queue_.empty() || !destroy_queue_.empty() || tweens_->running() > 0 ||
        backend_.busy())
        return 0;
    return scheduler_.next_due();
}

void World::switch_scene() {
    std::string name = std::move(*requested_);
    // Cleared before the new scene comes alive, so a load_scene() call made by one of its
    // components during the switch is kept for the next frame.
    requested_.reset();
    auto entry =
        std::find_if(build_.begin(), build_.end(), [&](const SceneEntry& e) { return e.name == name; });
    // Everything that holds pointers into the old scene is emptied before the scene itself goes.
    // The old scene is released before the new one is built, so the two never exist side by side
    // here.
    scheduler_.clear();
    tweens_->clear();
    captures_.clear();
    setup_queue_.clear();
    destroy_queue_.clear();
    scene_.reset();
    backend_.scene_changed();
    // Built again from the stored data each time, so a request for the scene already on screen
    // restarts it.
    scene_ = SceneLoader::load(*this, entry->name, entry->data, entry->file);
    // The sinks hear of the scene before go_live(), and so before its activation makes any
    // lifecycle calls.
    for (auto* s : sinks_)
        s->scene_started(name);
    go_live(*scene_);
    // Made ahead of need: the other scenes' openings (the next switch draws one of them whole),
    // then what this scene holds hidden (templates to place, wallpapers to show).
    for (const SceneEntry& e : build_)
        if (e.name != name) prefetch_scene(e.name, false);
    backend_.prefetch(draw_list_of(*scene_, true, true), false);
}

void World::go_live(Scene& scene) {
    scene.live_ = true;
    // Goes by index because a lifecycle call may instantiate() a new root, which can reallocate
    // the list. live_ is already true by then, so such a copy is activated at once.
    for (std::size_t i = 0; i < scene.roots_.size(); ++i)
        scene.roots_[i]->update_hierarchy_activation(true);
}

// Called when an object becomes active. scene_start runs once per component, even for a disabled
// one; on_enable runs at every activation, but only for enabled components. setup does not run
// here: it is queued for run_setups().
void World::activated(Object& o) {
    o.ever_active_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!c.awoken_) {
            // Set before the call, so that switching the object off and on from inside scene_start
            // does not run it twice.
            c.awoken_ = true;
            guarded(c, "scene_start", [&] { c.scene_start(); });
        }
        // Tested after scene_start, which may have disabled the component or switched its object
        // off.
        if (c.enabled_ && o.active_in_hierarchy_) {
            guarded(c, "on_enable", [&] { c.on_enable(); });
            queue_setup(c);
        }
    }
}

void World::deactivated(Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // A component that has not had its scene_start has had no on_enable from activated()
        // either, so it gets no on_disable.
        if (c.enabled_ && c.awoken_) guarded(c, "on_disable", [&] { c.on_disable(); });
    }
    // The test looks at each owner's object rather than at `o` alone, so sequences on descendants
    // that are already inactive go as well.
    scheduler_.cancel_if([](Component* c) { return !c->object().active_in_hierarchy(); });
}

void World::queue_setup(Component& c) {
    // The two flags keep a component from standing in the queue twice and from being set up a
    // second time after it is disabled and enabled again.
    if (c.started_ || c.setup_queued_) return;
    c.setup_queued_ = true;
    setup_queue_.push_back(&c);
}

void World::run_setups() {
    // A setup may enable further components, which are appended to this queue and set up in the
    // same pass. Hence the index, and the single clear() after the loop.
    for (std::size_t i = 0; i < setup_queue_.size(); ++i) {
        Component& c = *setup_queue_[i];
        // Cleared before the test below, so a component skipped for being disabled can be queued
        // again later.
        c.setup_queued_ = false;
        if (c.started_ || !c.is_active_and_enabled()) continue; // queued again when next enabled
        c.started_ = true;
        guarded(c, "setup", [&] { c.setup(); });
    }
    setup_queue_.clear();
}

// Writes the point as c0 + u * a + v * b and solves for u and v, which also works for turned or
// mirrored pictures. With corners c0 (100, 50), c1 (300, 50) and c3 (100, 150), det is 200 * 100 =
// 20000; the point (150, 75) gives p = (50, 25), so u = 5000 / 20000 = 0.25 and v = 5000 / 20000 =
// 0.25.
bool World::opaque_at(const DrawItem& d, Vec2 at) const {
    if (!d.image || d.alpha <= 0) return false;
    // The picture's top left corner and its two edges from there, in window pixels, as drawn.
    const Vec2 c0 = d.corners[0], c1 = d.corners[1], c3 = d.corners[3];
    const Vec2 a{c1.x - c0.x, c1.y - c0.y}, b{c3.x - c0.x, c3.y - c0.y};
    const float det = a.x * b.y - a.y * b.x;
    // A picture squeezed to a line or a point has no area to hit, and its determinant near 0 would
    // spoil the divisions below.
    if (std::abs(det) < 1e-6f) return false;
    const Vec2 p{at.x - c0.x, at.y - c0.y};
    const Vec2 uv{(p.x * b.y - p.y * b.x) / det, (a.x * p.y - a.y * p.x) / det};
    return backend_.opacity(*d.image, uv) == Opacity::opaque;
}

bool World::drawn_at(const DrawItem& d, Vec2 position) const {
    // A fingertip covers more than a point: the picture counts as under it when it is drawn at
    // the point or a little way round it (a fiftieth of the screen's height, about 1.2 mm on a
    // phone).
    const float r = 0.02f * backend_.screen_size().y;
    const Vec2 around[] = {{0, 0}, {r, 0}, {-r, 0}, {0, r}, {0, -r}};
    return std::any_of(std::begin(around), std::end(around), [&](Vec2 off) {
        return opaque_at(d, {position.x + off.x, position.y + off.y});
    });
}

Object* World::target_at(Vec2 position, const Camera& camera) const {
    if (!scene_) return nullptr;
    const Ray ray = camera.screen_ray(position);
    // Each object's own picture (its first sprite) as it is drawn now.
    std::unordered_map<const Sprite*, const Picture*> drawn;
    const std::vector<Picture> pictures = pictures_of(*scene_, camera.screen_map(), false, false);
    for (const Picture& p : pictures)
        drawn.emplace(p.sprite, &p);
    // Every collider under the pointer, with where its picture stands and whether it is drawn
    // under the finger; pick() chooses.
    std::vector<Object*> objects;
    std::vector<PickHit> hits;
    for (auto& o : scene_->all_) {
        if (!o->active_in_hierarchy_) continue;
        auto nearest = nearest_collider(*o, ray, std::numeric_limits<float>::infinity());
        if (!nearest) continue;
        auto* sprite = o->get<Sprite>();
        auto own = sprite ? drawn.find(sprite) : drawn.end();
        objects.push_back(o.get());
        // An object with a collider but no drawn picture can still be chosen; it ranks with the
        // key under_everything and as not drawn under the finger.
        if (own == drawn.end())
            hits.push_back({nearest->distance, under_everything, false});
        else
            hits.push_back({nearest->distance, own->second->key, drawn_at(own->second->item, position)});
    }
    auto chosen = pick(hits);
    return chosen ? objects[*chosen] : nullptr;
}

bool World::takes_pointer(const Object& object, Vec2 position, const Camera& camera) const {
    // This test and the next only save work: target_at() leaves out inactive objects and those
    // without a hit collider too, but it builds every picture first.
    if (!object.active_in_hierarchy_) return false;
    if (!nearest_collider(object, camera.screen_ray(position), std::numeric_limits<float>::infinity()))
        return false;
    return target_at(position, camera) == &object;
}

// Looks for a point where the object's own picture is opaque and no picture drawn later is opaque
// within a fingertip of it. The candidates are the centres of a 24 by 24 grid laid over the
// picture, and the one nearest its middle wins. Gives nothing when the picture is not drawn or no
// candidate passes.
std::optional<Vec2> World::drawn_on_top(const Object& object) const {
    Camera* cam = main_camera();
    auto* sprite = object.get<Sprite>();
    if (!cam || !scene_ || !sprite) return std::nullopt;
    const std::vector<Picture> pictures = pictures_of(*scene_, cam->screen_map(), false, false);
    auto own =
        std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.sprite == sprite; });
    if (own == pictures.end() || !own->item.image) return std::nullopt;
    const DrawItem& d = own->item;
    // A fingertip round the point, and two pixels more: a platform may round the point it reports.
    const float r = 0.02f * backend_.screen_size().y + 2;
    const Vec2 middle{(d.corners[0].x + d.corners[2].x) / 2, (d.corners[0].y + d.corners[2].y) / 2};
    std::optional<Vec2> best;
    float best_distance = 0;
    constexpr int n = 24;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The half step puts samples inside the cells, off the picture's edges: u runs from
            // 0.5 / 24, about 0.02, to 23.5 / 24, about 0.98.
            const float u = (static_cast<float>(i) + 0.5f) / n, v = (static_cast<float>(j) + 0.5f) / n;
            const Vec2 at{d.corners[0].x + (d.corners[1].x - d.corners[0].x) * u +
                              (d.corners[3].x - d.corners[0].x) * v,
                          d.corners[0].y + (d.corners[1].y - d.corners[0].y) * u +
                              (d.corners[3].y - d.corners[0].y) * v};
            const float distance = std::hypot(at.x - middle.x, at.y - middle.y);
            // A candidate no nearer than the best one is dropped before the costlier opacity
            // tests. On a tie the earlier one stays.
            if (best && distance >= best_distance) continue;
            // Its own picture there and two pixels round it, so that a rounded point still finds it.
            const Vec2 near[] = {{0, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
            if (!std::all_of(std::begin(near), std::end(near), [&](Vec2 off) {
                    return opaque_at(d, {at.x + off.x, at.y + off.y});
                }))
                continue;
            // Whatever a fingertip there could find, out to its edge and a little beyond.
            bool covered = false;
            // The pictures are sorted in drawing order, so only those after this one can lie over
            // it.
            for (auto over = own + 1; over != pictures.end() && !covered; ++over)
                for (float reach : {0.0f, r / 3, 2 * r / 3, r - 2, r})
                    for (Vec2 dir : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
                        covered =
                            covered || opaque_at(over->item, {at.x + dir.x * reach, at.y + dir.y * reach});
            if (covered) continue;
            best = at;
            best_distance = distance;
        }
    return best;
}

Object* World::pointer_target(Vec2 position) const {
    Camera* cam = main_camera();
    return cam ? target_at(position, *cam) : nullptr;
}

void World::tell(Object* o, PointerHook hook, const Pointer& p) {
    // The object may have been switched off or destroyed since it captured the pointer; it then
    // hears nothing more.
    if (!o || o->destroyed() || !o->active_in_hierarchy()) return;
    // Indexed by the value of the hook, so the order must match that of PointerHook.
    static constexpr const char* names[] = {"pointer_down", "pointer_drag", "pointer_up"};
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        // Asked anew for each component, because an earlier one's handler may have disabled it or
        // switched off the whole object.
        if (!c.is_active_and_enabled()) continue;
        guarded(c, names[static_cast<int>(hook)], [&] {
            switch (hook) {
            case PointerHook::down:
                c.pointer_down(p);
                break;
            case PointerHook::drag:
                c.pointer_drag(p);
                break;
            case PointerHook::up:
                c.pointer_up(p);
                break;
            }
        });
    }
}

// Moves a pointer that is down, or that lifted in this frame, from whatever holds it to `to`. The
// id -1 means the mouse and other ids are fingers. Returns false, with captures untouched, when
// the pointer is not there or its touch was cancelled.
bool World::hand_over(int pointer, Object& to) {
    // Where the pointer is, and whether it stays down past this frame.
    std::optional<Vec2> at;
    bool held = false;
    if (pointer == -1) {
        held = input_.mouse_held();
        if (held || input_.mouse_went_up()) at = input_.mouse_position();
    } else {
        for (const Touch& t : input_.touches())
            if (t.finger_id == pointer && t.phase != TouchPhase::cancelled) {
                at = t.position;
                held = t.phase != TouchPhase::ended;
            }
    }
    if (!at) return false;
    const Pointer p{pointer, *at, true};
    // The object it was on lets go of it, and hears no more of it.
    if (auto it = captures_.find(pointer); it != captures_.end()) {
        Object* old = it->second.object;
        // Erased before the old object is told, since its handler may itself change the captures.
        // When the old object is `to`, it gets no up, only the new down.
        captures_.erase(it);
        if (old != &to) tell(old, PointerHook::up, p);
    }
    // A pointer lifting now comes up at the start of the next frame's pointers, so that whoever
    // handed it over has this frame to set `to` up as the hold it begins.
    captures_[pointer] = {&to, *at, true, !held};
    // The capture is stored first, so a handler that hands the pointer on again finds it in place.
    tell(&to, PointerHook::down, p);
    return true;
}

// A press ties the pointer to the object found under it, and later drags and the lift go to that
// object wherever the pointer is by then. Pointers without a capture are ignored until their next
// press.
void World::deliver_pointers() {
    if (!scene_) return;
    // Pointers handed over as they lifted, first: their ids may be down again, new presses.
    for (auto it = captures_.begin(); it != captures_.end();) {
        if (!it->second.lifted) {
            ++it;
            continue;
        }
        Object* o = it->second.object;
        // Object and position are copied out because the entry is erased before the object is
        // told.
        const Pointer p{it->first, it->second.at, true};
        it = captures_.erase(it);
        tell(o, PointerHook::up, p);
    }
    auto press = [&](int id, Vec2 at) {
        Object* o = pointer_target(at);
        // A press on nothing leaves no capture, so sliding onto an object afterwards does not grab
        // it.
        if (!o) return;
        captures_[id] = {o, at};
        tell(o, PointerHook::down, {id, at});
    };
    auto held = [&](int id, Vec2 at) {
        auto it = captures_.find(id);
        if (it == captures_.end()) return;
        it->second.at = at;
        tell(it->second.object, PointerHook::drag, {id, at, it->second.handed_over});
    };
    // A slow frame may bring the last moves and the lift at once: the object first hears that
    // the pointer moved to where it lifted, so a dragged item ends under the finger.
    auto release = [&](int id, Vec2 at) {
        auto it = captures_.find(id);
        if (it == captures_.end()) return;
        if (it->second.at.x != at.x || it->second.at.y != at.y) held(id, at);
        // Looked up again because the drag handler may have handed the pointer to another object
        // or removed the capture; the old iterator could be invalid.
        it = captures_.find(id);
        if (it == captures_.end()) return;
        Object* o = it->second.object;
        const bool handed_over = it->second.handed_over;
        captures_.erase(it);
        tell(o, PointerHook::up, {id, at, handed_over});
    };

    Vec2 mouse = input_.mouse_position();
    // The frame of the press sends down without a drag. The lift has its own test, so a click that
    // begins and ends within one frame still gives down and then up.
    if (input_.mouse_went_down())
        press(-1, mouse);
    else if (input_.mouse_held())
        held(-1, mouse);
    if (input_.mouse_went_up()) release(-1, mouse);
    for (const Touch& t : input_.touches()) {
        switch (t.phase) {
        case TouchPhase::began:
            press(t.finger_id, t.position);
            break;
        case TouchPhase::moved:
        case TouchPhase::stationary:
            held(t.finger_id, t.position);
            break;
        case TouchPhase::ended:
        // A cancelled touch ends its hold with an up, just as a lift does.
        case TouchPhase::cancelled:
            release(t.finger_id, t.position);
            break;
        }
    }
}

void World::run_updates() {
    if (!scene_) return;
    // Creation order; objects and components added meanwhile are appended and run too.
    auto& all = scene_->all_;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The reference is to the object, not to its slot in the list, so it stays good when the
        // list grows during an update.
        Object& o = *all[i];
        if (!o.active_in_hierarchy_) continue;
        for (std::size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            // A component whose setup has not run is passed over, so one enabled for the first
            // time during this loop gets its first update in the next frame at the earliest.
            if (!c.enabled_ || !c.started_) continue;
            guarded(c, "update", [&] { c.update(); });
            // The update may have switched its own object off; the remaining components are then
            // skipped.
            if (!o.active_in_hierarchy_) break;
        }
    }
}

void World::destroy(Object& object) {
    if (object.destroyed_) return;
    // Switched off before it is marked, so that handlers called on the way still see an object
    // that is not destroyed.
    object.set_active(false);
    object.destroyed_ = true;
    // The subtree goes with it.
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        for (Object* c : o->children_)
            stack.push_back(c);
    }
    // Only the top of the subtree is queued: cutting that one link takes the descendants out of
    // the tree with it.
    destroy_queue_.push_back(&object);
    scheduler_.cancel_if([](Component* c) { return c->object().destroyed(); });
}

// Runs at the end of the frame, so child and root lists do not shrink under the steps that walk
// them. It cuts the link to the parent and removes nothing from the scene's all_.
void World::finish_destroys() {
    for (Object* o : destroy_queue_) {
        auto& from = o->parent_ ? o->parent_->children_ : scene_->roots_;
        std::erase(from, o);
        o->parent_ = nullptr;
    }
    destroy_queue_.clear();
}

namespace {

// Translates pointers while fields are copied. A pointer into the original subtree becomes its
// counterpart in the copy; any other pointer, null included, comes back unchanged, so the copy
// shares outside objects with the original.
class CopyTable final : public CopyMap {
  public:
    std::unordered_map<const Object*, Object*> objects;
    std::unordered_map<const Component*, Component*> components;
    Object* map(Object* o) const override {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* map(Component* c) const override {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// First pass: makes every object and component and enters the pairs in the table, leaving the
// components' fields alone. They wait for copy_fields(), because a field may refer to an object
// further on in the tree that has no counterpart yet.
Object& copy_tree(Scene& scene, const Object& from, Object* parent, CopyTable& table, bool root) {
    Object& to = scene.create(root ? from.name() + " (copy)" : from.name(), parent);
    table.objects[&from] = &to;
    to.set_active(from.active_self());
    to.set_local_position(from.local_position());
    to.set_rotation(from.rotation());
    to.set_local_scale(from.local_scale());
    for (auto& c : from.components()) {
        auto made = c->info().create();
        table.components[c.get()] = made.get();
        to.attach_loaded(std::move(made), c->info());
    }
    for (Object* child : from.children())
        copy_tree(scene, *child, &to, table, false);
    return to;
}

void copy_fields(const Object& from, CopyTable& table) {
    Object* to = table.objects.at(&from);
    for (std::size_t i = 0; i < from.components().size(); ++i) {
        const Component& src = *from.components()[i];
        // Components are paired by position, which holds because copy_tree() attached them in the
        // same order.
        Component& dst = *to->components()[i];
        dst.set_enabled(src.enabled());
        for (auto& f : src.info().fields)
            f->copy(src, dst, table);
    }
    for (Object* child : from.children())
        copy_fields(*child, table);
}

} // namespace

Object& World::instantiate(const Object& original) {
    Scene& scene = original.scene();
    CopyTable table;
    // Built inactive, so no lifecycle call sees it half made.
    bool was_live = scene.live_;
    scene.live_ = false;
    Object& copy = copy_tree(scene, original, original.parent(), table, true);
    copy_fields(original, table);
    // Right after the original among its siblings.
    auto& siblings = copy.parent_ ? copy.parent_->children_ : scene.roots_;
    // Taken from its place in the list and put back after the original: with siblings A, B and a
    // new copy of A, the order becomes A, copy, B. If the original is no longer in the list, the
    // copy goes to the end.
    std::erase(siblings, &copy);
    auto at = std::find(siblings.begin(), siblings.end(), &original);
    siblings.insert(at == siblings.end() ? at : at + 1, &copy);
    scene.live_ = was_live;
    // With the copy complete and in place, activation now makes the lifecycle calls held back
    // above. A root has no parent to ask and counts as being under an active one.
    if (was_live) copy.update_hierarchy_activation(copy.parent_ ? copy.parent_->active_in_hierarchy_ : true);
    return copy;
}

// Calls the handler on every component of the target that has it, whether or not the component is
// enabled. Sinks are told first, even when nobody receives the message; the result says whether
// anyone did.
bool World::send(Object& target, std::string_view handler, std::optional<std::int32_t> arg) {
    for (auto* s : sinks_)
        s->message(target.path(), std::string(handler), arg);
    bool received = false;
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        if (const HandlerInfo* h = c.info().handler(handler)) {
            received = true;
            guarded(c, handler, [&] { h->call(c, arg); });
        }
    }
    if (!received)
        log("message " + quoted_name(handler) + " has no receiver on object " + quoted_name(target.path()));
    return received;
}

Camera* World::camera_on(const Object& o) {
    auto* cam = o.get<Camera>();
    return cam && cam->enabled() ? cam : nullptr;
}

// Walks depth first, a parent before its children and siblings in order, so the first match in the
// tree wins when several cameras carry the flag. A disabled camera does not match, but its
// children are still searched.
Camera* World::first_camera(const Scene& scene, bool Camera::*flag, bool as_built) const {
    // Asked every frame: stop at the first one (cameras come early), skip hidden subtrees. A scene
    // not yet live goes by each object's own flag (its parents' were checked on the way down).
    auto look = [&](auto& self, const Object& o) -> Camera* {
        if (!(as_built ? o.active_self() : o.active_in_hierarchy())) return nullptr;
        if (auto* c = camera_on(o); c && c->*flag) return c;
        for (const Object* child : o.children())
            if (Camera* c = self(self, *child)) return c;
        return nullptr;
    };
    for (const Object* r : scene.roots_)
        if (Camera* c = look(look, *r)) return c;
    return nullptr;
}

Camera* World::main_camera() const {
    return scene_ ? first_camera(*scene_, &Camera::main, false) : nullptr;
}

Camera* World::toolkit_camera() const {
    return scene_ ? first_camera(*scene_, &Camera::toolkit, false) : nullptr;
}

std::optional<RayHit> World::raycast(const Ray& ray, float max_distance) const {
    std::optional<RayHit> best;
    if (!scene_) return best;
    for (auto& o : scene_->all_) {
        if (!o->active_in_hierarchy_) continue;
        // The comparison is strict, so at equal distances the object earlier in the list is kept.
        if (auto hit = nearest_collider(*o, ray, max_distance);
            hit && (!best || hit->distance < best->distance))
            best = hit;
    }
    return best;
}

std::optional<RayHit> World::nearest_collider(const Object& object, const Ray& ray, float max_distance) {
    std::optional<RayHit> best;
    for (auto& c : object.components_) {
        auto* box = dynamic_cast<BoxCollider*>(c.get());
        if (!box || !box->enabled()) continue;
        if (auto d = box->raycast(ray, max_distance); d && (!best || *d < best->distance))
            best = RayHit{box, *d};
    }
    return best;
}

void World::log(const std::string& line) {
    log_lines_.push_back(line);
    if (log_to_stderr_) std::cerr << line << '\n';
    for (auto* s : sinks_)
        s->logged(line);
}

void World::report_fault(Component& c, std::string_view what, const std::string& error) {
    log("error: " + c.type_name() + " on " + quoted_name(c.object().path()) + " stopped in " +
        std::string(what) + ": " + error);
}

int World::play_sound(const AudioClip& clip, const Object& source, bool loop, float volume) {
    for (auto* s : sinks_)
        s->sound(clip.path, source.path());
    return backend_.audio().start(clip, loop, volume);
}

bool World::open_url(const std::string& url) {
    bool ok = backend_.open_url(url);
    for (auto* s : sinks_)
        s->url(url, ok);
    return ok;
}

void World::pause() {
    if (paused_) return;
    paused_ = true;
    backend_.audio().pause_all();
    // A finger may lift while the game is in the background, so the pointers are not left held
    // until it returns.
    input_.cancel_pointers();
    log("lifecycle: paused (the game went to the background)");
}

void World::resume() {
    if (!paused_) return;
    paused_ = false;
    backend_.audio().resume_all();
    log("lifecycle: resumed");
}

std::vector<DrawItem> World::draw_list() const {
    return scene_ ? draw_list_of(*scene_, false) : std::vector<DrawItem>{};
}

std::vector<DrawItem> World::draw_list_of(const Scene& scene, bool as_built, bool hidden_too) const {
    return draw_list_of(scene, as_built, hidden_too, backend_.screen_size(), backend_.insets());
}

// With `as_built` the objects' own flags decide what is shown, for a scene that is not live yet;
// with `hidden_too` inactive objects and disabled sprites are listed as well. The list is empty
// when the scene has no main camera.
std::vector<DrawItem> World::draw_list_of(const Scene& scene, bool as_built, bool hidden_too, Vec2 screen,
                                          ScreenInsets insets) const {
    std::vector<DrawItem> items;
    Camera* cam = first_camera(scene, &Camera::main, as_built);
    if (!cam) return items;
    std::vector<Picture> pictures = pictures_of(scene, cam->screen_map(screen, insets), as_built, hidden_too);
    items.reserve(pictures.size());
    for (const Picture& p : pictures)
        items.push_back(p.item);
    return items;
}

std::vector<World::Picture> World::pictures_of(const Scene& scene, const Camera::ScreenMap& to_screen,
                                               bool as_built, bool hidden_too) const {
    std::vector<Picture> found;
    // Types compared by their registration, which is cheaper than a cast per component.
    const ComponentInfoBase* sprite_type = registry_.find(typeid(Sprite));
    const ComponentInfoBase* canvas_type = registry_.find(typeid(Canvas));
    auto visit = [&](auto& self, Object& o, const Mat4& parent, const Canvas* canvas) -> void {
        if (!hidden_too && !(as_built ? o.active_self_ : o.active_in_hierarchy_)) return;
        Mat4 m = parent * o.local_matrix();
        // The object's canvas is found before its sprites are looked at, so it applies to them
        // whatever the order of the components. It replaces the inherited one for the whole
        // subtree; the first enabled canvas counts.
        for (auto& c : o.components_)
            if (c->info_ == canvas_type && c->enabled_) {
                canvas = static_cast<const Canvas*>(c.get());
                break;
            }
        for (auto& c : o.components_) {
            if (c->info_ != sprite_type || (!c->enabled_ && !hidden_too)) continue;
            auto* s = static_cast<const Sprite*>(c.get());
            const auto* f = s->frame();
            // A sprite without a collection, or with an id outside it, has no picture and is left
            // out.
            if (!f) continue;
            float hw = f->size.x / 2, hh = f->size.y / 2;
            DrawItem d;
            d.image = &f->image;
            d.alpha = s->alpha;
            // The corners run top left, top right, bottom right, bottom left, and opaque_at() and
            // drawn_on_top() rely on that order. A frame of 2 by 1 units gives (-1, 0.5), (1,
            // 0.5), (1, -0.5) and (-1, -0.5).
            const Vec3 local[4] = {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
            for (int k = 0; k < 4; ++k)
                d.corners[k] = to_screen(m.point(local[k]));
            auto dist = [](Vec2 a, Vec2 b) {
                return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
            };
            // Measured along the drawn edges, so turning a picture does not change its size as a
            // bounding box would.
            d.pixel_size = {dist(d.corners[0], d.corners[1]), dist(d.corners[1], d.corners[2])};
            // The count so far gives each picture its own number in tree order for its key, since
            // std::sort does not keep equal elements in their order.
            found.push_back({d, &o, s, draw_key(*s, canvas, static_cast<std::uint32_t>(found.size()))});
        }
        for (Object* child : o.children_)
            self(self, *child, m, canvas);
    };
    for (Object* r : scene.roots_)
        visit(visit, *r, Mat4{}, nullptr);
    std::sort(found.begin(), found.end(), [](const Picture& a, const Picture& b) { return a.key < b.key; });
    return found;
}

} // namespace engine
