// The live scene as JSON, for scripted checks and for looking at a scene by hand.
#include "engine/world.h"

#include "engine/sprite.h"

namespace engine {

// Lists the objects in one flat array, each carrying its path, rather than nesting children in
// parents. With no scene the array is empty, but the other top-level keys are still written.
Json World::dump() const {
    Json out;
    out["scene"] = scene_name();
    out["frame"] = frame_;
    out["time"] = time_;
    Json objects = Json::array();
    if (scene_)
        scene_->walk([&](Object& o) {
            Json j;
            j["path"] = o.path();
            j["name"] = o.name();
            j["active"] = o.active_self();
            j["active_in_hierarchy"] = o.active_in_hierarchy();
            j["local_position"] = FieldTraits<Vec3>::dump(o.local_position());
            j["world_position"] = FieldTraits<Vec3>::dump(o.world_position());
            j["local_scale"] = FieldTraits<Vec3>::dump(o.local_scale());
            j["rotation"] = FieldTraits<Vec3>::dump(o.rotation());
            Json comps = Json::array();
            for (auto& c : o.components()) {
                Json cj;
                cj["type"] = c->type_name();
                cj["enabled"] = c->enabled();
                // Made an object up front, so a component that describes no fields still shows an
                // empty one.
                Json fields = Json::object();
                // Values come through the registered field descriptors, so a member that
                // describe() leaves out doesn't appear here.
                for (auto& f : c->info().fields)
                    fields[f->name] = f->dump(*c);
                cj["fields"] = std::move(fields);
                comps.push_back(std::move(cj));
            }
            j["components"] = std::move(comps);
            // These keys exist just for objects with a sprite, so a reader must allow for their
            // absence; sprite_name is null while the sprite has no frame.
            if (auto* s = o.get<Sprite>()) {
                j["sprite_id"] = s->sprite_id;
                const auto* f = s->frame();
                j["sprite_name"] = f ? Json(f->name) : Json(nullptr);
                j["sprite_order"] = s->order;
                j["drawn"] = s->drawn();
            }
            if (auto* cv = o.get<Canvas>()) j["canvas_order"] = cv->order;
            objects.push_back(std::move(j));
        });
    out["objects"] = std::move(objects);
    return out;
}

} // namespace engine
