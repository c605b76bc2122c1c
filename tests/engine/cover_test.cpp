// What a later opaque picture wholly covers is not drawn; everything else is, in its order.
#include "engine/cover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds short lists of draw items, runs engine::drop_covered over them and compares what is left,
// in order, with what each case expects. rect makes an item, kept makes the call and turns the
// survivors into labels, and a table of cases drives both. Items point at these strings, so the
// strings must outlive every list.
const std::string wall = "wall.svg", glass = "glass.svg", chair = "chair.svg";

// An upright rectangle from (x0, y0) to (x1, y1) in window pixels.
engine::DrawItem rect(const std::string& image, float x0, float y0, float x1, float y1, float alpha = 1) {
    engine::DrawItem d;
    d.image = &image;
    d.corners[0] = {x0, y0};
    d.corners[1] = {x1, y0};
    d.corners[2] = {x1, y1};
    d.corners[3] = {x0, y1};
    d.alpha = alpha;
    d.pixel_size = {x1 - x0, y1 - y0};
    return d;
}

// Takes its own copy of the list, because drop_covered edits it in place and the case table is
// const. A label is the picture's name and its first corner's x cut to a whole number, which tells
// glass at 0 from glass at 5.
std::vector<std::string> kept(std::vector<engine::DrawItem> items, const engine::Backend& backend) {
    engine::drop_covered(items, backend);
    std::vector<std::string> out;
    for (const auto& d : items)
        out.push_back(*d.image + "@" + std::to_string(static_cast<int>(d.corners[0].x)));
    return out;
}

} // namespace

TEST(Cover, OnlyWhatALaterOpaquePictureWhollyCoversIsLeftOut) {
    engine::NullBackend backend;
    // Only the wall is listed as opaque; glass and chair count as pictures with clear pixels.
    backend.opaque_pictures = {wall};
    struct Case {
        const char* what;
        std::vector<engine::DrawItem> items;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"copies of one wallpaper in one place: the top one alone",
         {rect(wall, 0, 0, 100, 50), rect(chair, 10, 10, 20, 20), rect(wall, 0, 0, 100, 50),
          rect(wall, 0, 0, 100, 50)},
         {"wall.svg@0"}},
        {"what lies over the cover stays",
         {rect(wall, 0, 0, 100, 50), rect(wall, 0, 0, 100, 50), rect(chair, 10, 10, 20, 20)},
         {"wall.svg@0", "chair.svg@10"}},
        {"a picture reaching past the cover's edge stays",
         {rect(chair, 90, 10, 110, 20), rect(wall, 0, 0, 100, 50)},
         {"chair.svg@90", "wall.svg@0"}},
        {"a cover drawn see-through covers nothing",
         {rect(chair, 10, 10, 20, 20), rect(wall, 0, 0, 100, 50, 0.5f)},
         {"chair.svg@10", "wall.svg@0"}},
        {"a picture with clear pixels covers nothing but its own copies in the same place",
         {rect(chair, 10, 10, 20, 20), rect(glass, 0, 0, 100, 50), rect(glass, 5, 0, 105, 50),
          rect(glass, 0, 0, 100, 50)},
         {"chair.svg@10", "glass.svg@5", "glass.svg@0"}},
        {"a copy drawn see-through covers not even its own",
         {rect(glass, 0, 0, 100, 50), rect(glass, 0, 0, 100, 50, 0.5f)},
         {"glass.svg@0", "glass.svg@0"}},
        {"the cover turned a quarter still covers what is inside it",
         {rect(chair, 45, 20, 55, 30),
          [] {
              engine::DrawItem d = rect(wall, 0, 0, 100, 50);
              // The 100 by 50 wall now spans x 25 to 75 and y 0 to 100, with the chair inside. Its
              // first corner has moved to the top right, hence the label 75.
              d.corners[0] = {75, 0}, d.corners[1] = {75, 100}, d.corners[2] = {25, 100},
              d.corners[3] = {25, 0};
              return d;
          }()},
         {"wall.svg@75"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kept(c.items, backend), c.kept) << c.what;
}
