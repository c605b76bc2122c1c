/*
 * Fills in one tween request and gives it to the world that owns the row.
 */
#include "game/decoration/paging.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace game::decoration {

void move_row(engine::Object& row, float x, double seconds, engine::Object& controller) {
    engine::TweenSettings settings;
    settings.time = seconds;
    settings.delay = 0;
    settings.ease = "linear";
    settings.loop = "none";
    // Local space, so page positions are relative to the row's parent, as is the x that paged_row
    // reads.
    settings.space = engine::Space::local;
    settings.on_complete = "";
    settings.on_complete_target = &controller;
    row.world().tweens().move_to(row, engine::MoveTarget{.x = x}, settings);
}

} // namespace game::decoration
