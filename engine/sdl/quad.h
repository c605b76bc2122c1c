// Drawing one textured quad (a sprite's picture at its four corners, in output pixels) so that no
// renderer is handed geometry it mishandles: only the part inside the output, and for SDL's
// software renderer in small pieces (quad.cpp says why).
#pragma once

#include "engine/math.h"

#include <SDL.h>

namespace engine {

// Draws the part of the quad `v` (corners in order, with texture coordinates) that lies inside
// an output of `out` pixels; `software`: the renderer is SDL's software one.
void draw_quad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex (&v)[4], Vec2 out,
               bool software);

} // namespace engine
