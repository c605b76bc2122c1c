// Pictures wholly covered by a later opaque one are not drawn: a wallpaper or a floor placed again
// and again leaves every earlier copy in the scene (and in its drawing order), but only the top
// one costs a draw.
#pragma once

#include "engine/backend.h"

#include <vector>

namespace engine {

// Drops from `items` (back to front) each item whose four corners lie inside a later item drawn
// at full alpha with a picture the backend knows to be opaque (Backend::opaque), and each item
// drawn again later in the same place with the same picture at full alpha. Where the cover is
// partly clear (its outermost ring of pixels, a seam between two shapes of its art), what is left
// out no longer shows through: the place looks as it does with the top picture alone, as after
// the first tap.
void drop_covered(std::vector<DrawItem>& items, const Backend& backend);

} // namespace engine
