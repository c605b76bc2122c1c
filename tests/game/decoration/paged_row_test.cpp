// paged_row: the arrow that cannot page the row on screen any further is dimmed.
#include "../../support/test_world.h"

#include "engine/object.h"
#include "engine/sprite.h"

#include <gtest/gtest.h>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// Two arrows; a row of two pages 100 apart (shown), one of three pages (hidden), one of one page.
const char* screen = R"j(
    {"name": "Back", "components": [{"type": "Sprite", "collection": "sprites/test.json"}]},
    {"name": "Next", "components": [{"type": "Sprite", "collection": "sprites/test.json"}]},
    {"name": "Two", "components": [{"type": "paged_row", "back_arrow": "Back", "next_arrow": "Next",
        "page_width": 100}]},
    {"name": "Three", "active": false, "components": [{"type": "paged_row", "back_arrow": "Back",
        "next_arrow": "Next", "page_width": 100, "pages": 3, "dimmed_alpha": 0.5}]},
    {"name": "One", "active": false, "components": [{"type": "paged_row", "back_arrow": "Back",
        "next_arrow": "Next", "page_width": 100, "pages": 1}]})j";

} // namespace

// One world serves all the cases in turn, so a dimmed arrow has to be restored by a later frame:
// "Two" at 0 leaves Back at 0.35, and at -40 it must read 1 again.
TEST(PagedRowTest, DimsTheArrowAtEachEndOfTheRowOnScreen) {
    TestWorld tw;
    tw.add_scene("s", scene_with_camera(screen));
    tw.start("s");
    auto alpha = [&](const char* arrow) { return tw.object(arrow).get<Sprite>()->alpha; };
    // x is the row's local position, which goes negative as pages turn. With pages 100 wide, two
    // pages end at -100 and three at -200, so -100 is the middle of "Three" and both arrows stay
    // at 1. -99.5 already counts as the end. Rows that set no dimmed_alpha expect 0.35.
    struct Case {
        const char* row;
        float x;
        float back, next;
    } cases[] = {
        {"Two", 0, 0.35f, 1},  {"Two", -40, 1, 1},       {"Two", -100, 1, 0.35f}, {"Two", -99.5f, 1, 0.35f},
        {"Three", -100, 1, 1}, {"Three", -200, 1, 0.5f}, {"Three", 0, 0.5f, 1},   {"One", 0, 0.35f, 0.35f},
    };
    for (auto& c : cases) {
        // The three rows name the same two arrows, so just the row under test is active when the
        // frame runs.
        for (const char* row : {"Two", "Three", "One"})
            tw.object(row).set_active(std::string(row) == c.row);
        tw.object(c.row).set_local_position({c.x, 0, 0});
        tw.step();
        EXPECT_FLOAT_EQ(alpha("Back"), c.back) << c.row << " at " << c.x;
        EXPECT_FLOAT_EQ(alpha("Next"), c.next) << c.row << " at " << c.x;
    }
}
