// What is on screen, kept to tell whether a frame would draw anything new. A frame that would show
// exactly what the last one drawn shows is not drawn: a still screen costs no drawing at all.
//
// The pictures' names are kept as text, not as the draw list's pointers, which may outlive the
// objects they point into (a scene switch).
#pragma once

#include "engine/backend.h"

#include <string>
#include <vector>

namespace engine {

class ShownFrame {
  public:
    // Whether `items` show exactly what was kept last.
    bool same(const std::vector<DrawItem>& items) const;
    // Keeps `items` as what is on screen now.
    void keep(const std::vector<DrawItem>& items);

  private:
    struct Shown {
        std::string image;
        Vec2 corners[4];
        float alpha = 0;
        Vec2 pixel_size;
    };
    std::vector<Shown> shown_;
    bool any_ = false; // nothing is kept before the first frame drawn
};

} // namespace engine
