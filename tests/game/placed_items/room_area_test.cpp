// room_area and room_keep_out: a dragged item stays inside the room and off its controls.
#include "../../support/test_world.h"

#include "engine/camera.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/room_area.h"

#include <gtest/gtest.h>

using namespace engine;
using game::placed_items::Drag;
using game::placed_items::room_area;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// The area from (-6, -3) to (6, 4.5); a control "Reset" nearer the camera at (5, 4), 1.6 square,
// kept free with a margin of 0.1; a 2 x 2 item that stays where it is dropped, and one that hops
// back, starting outside the area; a doll that nothing may come to rest behind, though a finger
// may carry things over her.
const char* room = R"j(
    {"name": "Room Area", "components": [
        {"type": "room_area", "bottom_left": [-6, -3], "top_right": [6, 4.5]}]},
    {"name": "Reset", "position": [5, 4, -1], "components": [
        {"type": "BoxCollider", "size": [1.6, 1.6, 0.2]}, {"type": "room_keep_out"}]},
    {"name": "Doll", "position": [-3, -1, 0.3], "components": [
        {"type": "BoxCollider", "size": [1, 2, 0.2]}, {"type": "room_keep_out", "margin": 0,
         "resting_only": true}]},
    {"name": "toy", "components": [
        {"type": "BoxCollider", "size": [2, 2, 0.2]},
        {"type": "Drag", "is_allowed_to_return": false, "room_area": "Room Area"}]},
    {"name": "hopper", "position": [-7.5, 0, 0], "components": [
        {"type": "BoxCollider", "size": [1, 1, 0.2]},
        {"type": "Drag", "room_area": "Room Area"}]})j";

struct RoomAreaTest : ::testing::Test {
    TestWorld tw;
    void SetUp() override {
        tw.add_scene("room", scene_with_camera(room));
        tw.start("room");
    }
    Vec2 screen(Vec3 world) { return tw.world.main_camera()->world_to_screen(world); }
    Vec3 at(const std::string& name) { return tw.object(name).world_position(); }
    // Takes the item at its centre, drags it to `to` in two steps, and lets go.
    void drag(const std::string& name, Vec3 to) {
        tw.touch_down(1, screen(at(name)));
        tw.step();
        tw.touch_move(1, screen({(at(name).x + to.x) / 2, (at(name).y + to.y) / 2, 0}));
        tw.step();
        tw.touch_move(1, screen(to));
        tw.step();
        tw.touch_up(1);
        tw.step(40);
    }
};

} // namespace

TEST_F(RoomAreaTest, ADraggedItemStaysInsideAndOffTheControls) {
    struct Case {
        const char* name;
        Vec3 to;
        Vec3 ends;
    } cases[] = {
        {"past the left edge", {-9, 0, 0}, {-5, 0, 0}},
        {"past the right edge", {9, 1, 0}, {5, 1, 0}},
        {"onto the bar below the area", {0, -4.5f, 0}, {0, -2, 0}},
        {"past the top", {-2, 6, 0}, {-2, 3.5f, 0}},
        // Onto the control: pushed down, the shortest way out that stays inside.
        {"onto the control", {5, 4, 0}, {5, 2.1f, 0}},
        {"far off the top right corner", {20, 20, 0}, {5, 2.1f, 0}},
        {"beside the control, clear of it", {2.9f, 3.5f, 0}, {2.9f, 3.5f, 0}},
    };
    for (auto& c : cases) {
        tw.object("toy").set_world_position({});
        drag("toy", c.to);
        Vec3 p = at("toy");
        EXPECT_NEAR(p.x, c.ends.x, 1e-3f) << c.name;
        EXPECT_NEAR(p.y, c.ends.y, 1e-3f) << c.name;
        EXPECT_EQ(p.z, 0) << c.name;
    }
}

TEST_F(RoomAreaTest, TheNextTouchOnADroppedItemReachesTheItem) {
    drag("toy", {5, 4, 0});
    // A touch on the item's top right corner, the part nearest the control.
    Vec3 corner = at("toy") + Vec3{0.9f, 0.9f, 0};
    tw.touch_down(2, screen(corner));
    tw.step();
    EXPECT_TRUE(tw.object("toy").get<Drag>()->held());
}

TEST_F(RoomAreaTest, TheHopBackLandsInside) {
    // Picked up outside the area (its starting place): it lands at the nearest place inside.
    tw.touch_down(1, screen(at("hopper")));
    tw.step();
    tw.touch_up(1);
    tw.step(40);
    EXPECT_NEAR(at("hopper").x, -5.5f, 1e-3f);
    EXPECT_NEAR(at("hopper").y, 0, 1e-3f);
    EXPECT_EQ(tw.object("hopper").get<Drag>()->old_position, (Vec3{-7.5f, 0, 0})) << "recorded as it was";
}

TEST(RoomArea, PlacesAPointOrAWideObjectAndIgnoresInactiveKeepOuts) {
    TestWorld tw;
    tw.add_scene("room", scene_with_camera(R"j(
        {"name": "area", "components": [
            {"type": "room_area", "bottom_left": [-2, -1], "top_right": [2, 1]}]},
        {"name": "gone", "active": false, "components": [
            {"type": "BoxCollider", "size": [4, 4, 1]}, {"type": "room_keep_out"}]},
        {"name": "point"},
        {"name": "wide", "scale": [2, 1, 1], "components": [{"type": "BoxCollider", "size": [3, 1, 1]}]})j"));
    tw.start("room");
    const room_area& area = *tw.object("area").get<room_area>();
    Vec3 p = area.inside(tw.object("point"), {5, -5, 3});
    EXPECT_EQ(p, (Vec3{2, -1, 3})) << "a point, clamped; z kept";
    p = area.inside(tw.object("wide"), {4, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-5f) << "wider than the area: centred";
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_EQ(tw.object("point").world_position(), (Vec3{})) << "nothing moves";
}

TEST_F(RoomAreaTest, NothingComesToRestBehindTheDoll) {
    // Carried over her, the toy stays under the finger; let go there, it hops out from behind her
    // the shortest way, and can be taken again once it has landed.
    tw.touch_down(1, screen(at("toy")));
    tw.step();
    tw.touch_move(1, screen({-3, -1, 0}));
    tw.step();
    EXPECT_NEAR(at("toy").x, -3, 1e-3f);
    EXPECT_NEAR(at("toy").y, -1, 1e-3f);
    tw.touch_up(1);
    tw.step(40);
    EXPECT_NEAR(at("toy").x, -4.5f, 1e-3f);
    EXPECT_NEAR(at("toy").y, -1, 1e-3f);
    EXPECT_TRUE(tw.object("toy").get<BoxCollider>()->enabled());

    // The one that hops back lands clear of her too.
    Object& hopper = tw.object("hopper");
    hopper.set_world_position({-2.8f, -0.5f, 0});
    drag("hopper", {0, 2, 0});
    EXPECT_NEAR(at("hopper").x, -2, 1e-3f) << "out of her by the shortest way";
}
