// The sprite toolkit: collections of named frames, sprites that show one frame by id, and
// canvases.
//
// Drawing order: a layer, then an order within it (picking.h has the whole rule, which touches
// follow too).
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <string>
#include <vector>

namespace engine {

class SpriteCollection {
  public:
    struct Frame {
        std::string name;
        std::string image; // path relative to the assets folder
        Vec2 size;         // world units
    };
    std::string path;
    std::vector<Frame> frames;

    // The id of a frame name; 0, the first frame, for a name the collection does not hold.
    int id_of(std::string_view name) const;
    // The frame of an id, or null for an id outside the collection.
    const Frame* frame(int id) const;
};

class Sprite : public Component {
  public:
    static void describe(ComponentInfo<Sprite>& info);

    const SpriteCollection* collection = nullptr; // "collection": asset path
    std::int32_t sprite_id = 0;                   // "sprite_id"; data may give "sprite": a name
    std::int32_t order = 0;                       // "order": sprite drawing order
    std::int32_t layer = 0;                       // "layer": drawn over lower layers (free sprites)
    float alpha = 1;                              // "alpha": 0 to 1

    const SpriteCollection::Frame* frame() const;
    // Whether the sprite is drawn: its drawing is on (enabled) and its object active.
    bool drawn() const { return is_active_and_enabled(); }
};

class Canvas : public Component {
  public:
    static void describe(ComponentInfo<Canvas>& info);
    std::int32_t order = 0; // "order": canvas drawing order
    std::int32_t layer = 0; // "layer": drawn over lower layers, whatever the orders
};

} // namespace engine
