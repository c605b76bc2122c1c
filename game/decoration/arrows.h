// The two arrows shared by every view of the decoration screen.
//
// Each arrow object carries one TouchButton kind per view: the grid's and one per category.
// Switching the arrows to a view enables that view's kind on both arrows and disables the others,
// so a press reaches only the paging handler of what is on screen. The switch is a step of the
// grid's handlers, not a message of its own.
#pragma once

#include <cstddef>
#include <optional>

namespace engine {
class Object;
}

namespace game::decoration {

// A view of the screen: the grid (nullopt) or category k's strip (a row of game/categories.h).
using View = std::optional<std::size_t>;
inline constexpr View grid_view = std::nullopt;

// For each view in order (the grid, then the categories in the table's order), sets its kind on
// `next`, then on `back`: on for `shown`, off for the others. A null arrow throws engine::Fault at
// the step that needs it (steps before stay done), and so does an arrow without a button of the
// kind.
void switch_arrows(engine::Object* next, engine::Object* back, View shown);

} // namespace game::decoration
