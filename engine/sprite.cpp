/*
 * Looks up frames in a collection by name or id and registers the data fields of sprites and
 * canvases. A sprite holds just a collection pointer and an id; a frame name given in the data is
 * turned into that id by a deferred check.
 */
#include "engine/sprite.h"

#include "engine/quoted.h"

namespace engine {

int SpriteCollection::id_of(std::string_view name) const {
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].name == name) return static_cast<int>(i);
    return 0;
}

const SpriteCollection::Frame* SpriteCollection::frame(int id) const {
    // The sign is tested first, so the cast to an unsigned type never sees a negative id.
    if (id < 0 || static_cast<std::size_t>(id) >= frames.size()) return nullptr;
    return &frames[static_cast<std::size_t>(id)];
}

const SpriteCollection::Frame* Sprite::frame() const {
    return collection ? collection->frame(sprite_id) : nullptr;
}

void Sprite::describe(ComponentInfo<Sprite>& info) {
    info.field("collection", &Sprite::collection)
        .field("sprite_id", &Sprite::sprite_id)
        .field("order", &Sprite::order)
        .field("layer", &Sprite::layer)
        .field("alpha", &Sprite::alpha)
        .load_key("sprite", [](Sprite& s, const Json& j, LoadContext& ctx) {
            if (!j.is_string()) throw DataError("expected the name of a frame");
            std::string name = j.get<std::string>();
            // Deferred because the collection field may not be filled yet when this key is read.
            // The name is captured by copy but the sprite by reference, so the sprite must still
            // exist when the check runs.
            ctx.defer_check([&s, name] {
                if (!s.collection) throw DataError("a frame name needs a collection");
                // id_of() would not do here: it answers 0 for an unknown name, which looks the
                // same as finding the first frame.
                for (std::size_t i = 0; i < s.collection->frames.size(); ++i)
                    if (s.collection->frames[i].name == name) {
                        s.sprite_id = static_cast<std::int32_t>(i);
                        return;
                    }
                throw DataError("collection " + quoted_name(s.collection->path) + " has no frame " +
                                quoted_name(name));
            });
        });
}

void Canvas::describe(ComponentInfo<Canvas>& info) {
    info.field("order", &Canvas::order).field("layer", &Canvas::layer);
}

} // namespace engine
