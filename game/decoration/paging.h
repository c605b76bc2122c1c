// Paging a row sideways between its two pages: the one tween request the grid and every strip
// make.
#pragma once

namespace engine {
class Object;
}

namespace game::decoration {

// Where a page number sends a row: 2 (next) the second page at `second_page_x`, 1 (back) the
// first page at 0; any other number nowhere.
inline bool page_target(int move, float second_page_x, float& x) {
    if (move == 2)
        x = second_page_x;
    else if (move == 1)
        x = 0;
    else
        return false;
    return true;
}

// Moves the row's local x alone to `x` over `seconds`, linearly, with no delay and an empty
// completion addressed to `controller`. A repeated request for the same x keeps the running move;
// one for the other page takes over from where the row is.
void move_row(engine::Object& row, float x, double seconds, engine::Object& controller);

} // namespace game::decoration
