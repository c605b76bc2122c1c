// Coarse alpha masks of the pictures the SDL backend draws, for hit testing (Backend::opacity).
//
// A mask is taken from a picture once, when it first becomes a texture; it is kept by the picture's
// path, whatever size the picture is later made at, since a touch needs no more than a coarse
// outline. Taking one samples a fixed number of pixels, however large the picture.
#pragma once

#include "engine/backend.h"

#include <map>
#include <string>

struct SDL_Surface;

namespace engine {

// Cells on a mask's longer side.
inline constexpr int alpha_mask_cells = 48;

// The mask of a picture: a cell is drawn when any of the pixels sampled in it is at least a
// quarter opaque. An empty mask for a surface without pixels.
AlphaMask alpha_mask(SDL_Surface* surface);

// Whether every pixel of a picture but its outermost ring is opaque (each one read once, when the
// picture is first made; the ring is where a size that is no whole number of pixels is cut).
bool opaque_inside(SDL_Surface* surface);

// The masks of the pictures made so far, by path.
class AlphaMasks {
  public:
    // Takes the mask of a picture the first time its path is seen.
    void note(const std::string& path, SDL_Surface* surface);
    Opacity at(const std::string& path, Vec2 uv) const;
    // Whether the picture is opaque inside its outermost ring (false for a path not seen yet).
    bool opaque(const std::string& path) const;

  private:
    std::map<std::string, AlphaMask, std::less<>> masks_;
    std::map<std::string, bool, std::less<>> opaque_;
};

} // namespace engine
