// The part of the room where placed items may stand, and the controls they must never cover.
//
// A touch goes to the collider whose own picture is drawn on top where it lands (see pick() in
// engine/input.h), and the room's controls (the bar's buttons, back, home and reset) are drawn
// above the items. An item left under one of them could only be reached through that control: a
// touch on it would press the control instead (reset would wipe the room). So `Drag` keeps a dragged item,
// and the end of its hop back, inside this area: a rectangle of the world above the bar, with every active
// `room_keep_out` object cut out of it. With `follow_view` its sides are those of the room the window shows
// (a 21:9 window shows more room than a 4:3 one), and when the window narrows, the placed items left outside
// come back in.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

#include <optional>
#include <vector>

namespace game::placed_items {

class room_keep_out;

class room_area : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<room_area>& info);

    engine::Vec3 bottom_left; // "bottom_left": world x, y of the area's lower left corner (z unused)
    engine::Vec3 top_right;   // "top_right": world x, y of its upper right corner

    bool follow_view = false;  // "follow_view": the sides are the main camera's view's, less view_margin
    float view_margin = 0.05f; // "view_margin": world units between the sides and the view's edges

    // Following the view: when its sides have moved, every placed item that is neither held nor on
    // its hop back is brought inside again.
    void update() override;

    // Where an object would have to stand, instead of world position `at`, for its box collider
    // to lie inside the area and clear of every active keep-out (`resting`: also of those that
    // only keep things from coming to rest on them). Without a collider the object is taken as a
    // point. Nothing moves; z is kept.
    engine::Vec3 inside(const engine::Object& object, engine::Vec3 at, bool resting = false) const;

  private:
    // The area's sides now: left and right world x.
    engine::Vec2 sides() const;
    std::optional<engine::Vec2> last_sides_;
    // The keep-outs of the scene, gathered on first use (controls are scene data: they are
    // neither made nor copied while the scene runs).
    mutable std::vector<const room_keep_out*> keep_outs_;
    mutable bool gathered_ = false;
};

// A control that placed items must not cover: its box collider, grown by `margin`.
class room_keep_out : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<room_keep_out>& info);

    float margin = 0.1f; // "margin": world units kept free around the box collider
    // "resting_only": a finger may carry things over it, but nothing comes to rest there (the doll:
    // drawn over everything placed, she would hide what lay behind her).
    bool resting_only = false;
};

// A starting place laid out for the narrowest window (`layout_half_width` world units to each side
// of the view's centre: a 4:3 one), spread over the room that a wider window shows, so that a
// category placed whole fills the wall and the floor of a 21:9 room too. The first time the object
// is shown its x is moved away from the view's centre by as much as the view is wider; with a
// `room_area` it is then kept inside the room and clear of its keep-outs (the controls, the doll).
class spread_start : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<spread_start>& info);

    room_area* room = nullptr;       // "room_area": none: spread only
    float layout_half_width = 6.67f; // "layout_half_width": world units
    // "spread": set once the object has taken its place; a copy takes it from its original, so
    // it stays where it is made.
    bool spread = false;

    void on_enable() override;
};

} // namespace game::placed_items
