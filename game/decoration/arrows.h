// The two arrows shared by every view of the decoration screen.
//
// Each arrow object carries eight TouchButtons, one kind per view. Switching the arrows to a view
// enables that view's kind on both arrows and disables the other seven, so a press reaches only
// the paging handler of what is on screen. The switch is a step of the grid's handlers, not a
// message of its own.
#pragma once

namespace engine {
class Object;
}

namespace game::decoration {

// The views in the order the switch walks them.
enum class View { grid, kitchen, washroom, furniture, decoration, classroom, room_texture, floor_texture };

// For each view in order, sets its kind on `next`, then on `back`: on for `shown`, off for the
// others. A null arrow throws engine::Fault at the step that needs it (steps before stay done). An
// arrow without a button of some kind is passed over for that kind.
void switch_arrows(engine::Object* next, engine::Object* back, View shown);

} // namespace game::decoration
