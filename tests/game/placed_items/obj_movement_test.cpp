// Obj_Movement: the wait, the request of each kind, and the curve and loop names it passes on.
#include "../../support/test_world.h"

#include "game/placed_items/obj_movement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// One object "o" carrying Obj_Movement with these settings, under a parent moved to (1, 1, 0) and
// turned by 30 degrees; "o" itself sits at (0, 0, 3) in the parent.
std::string scene_of(const std::string& settings, bool active = true) {
    return scene_with_camera(
        R"j({"name": "parent", "position": [1, 1, 0], "rotation": [0, 0, 30], "children": [
        {"name": "o", "position": [0, 0, 3], "active": )j" +
        std::string(active ? "true" : "false") + R"j(, "components": [{"type": "Obj_Movement", )j" +
        settings + "}]}]}");
}

struct Movement {
    TestWorld tw;
    explicit Movement(const std::string& settings, bool active = true) {
        tw.add_scene("s", scene_of(settings, active));
        tw.start("s", 0.25);
    }
    Object& o() { return *tw.object("parent").child("o"); }
    // A wait of 0 still ends on a later frame: with no waitTime the request goes out one frame in.
    static constexpr double first_frame = 0.25;
    // Runs frames of 0.25 s until the game clock reads `t`.
    void until(double t) {
        while (tw.world.time() < t - 1e-9)
            tw.step(1, 0.25);
    }
};

} // namespace

TEST(ObjMovement, PingPongScaleWaitsThenHoldsForTheDelayAtEachTurn) {
    Movement m(R"("transforms": "scale", "waitTime": 2, "delay": 0.5, "time": 1, "LoopType": "pingPong",
                  "EaseType": "linear", "f_scale": [2, 2, 2])");
    struct Sample {
        double at;
        float scale;
    } samples[] = {{1, 1},      {2.5, 1}, {3, 1.5f}, {3.5, 2}, {3.75, 2}, {4, 2},
                   {4.5, 1.5f}, {5, 1},   {5.25, 1}, {5.5, 1}, {6, 1.5f}, {6.5, 2}};
    for (auto s : samples) {
        m.until(s.at);
        EXPECT_FLOAT_EQ(m.o().local_scale().x, s.scale) << "at " << s.at;
        EXPECT_FLOAT_EQ(m.o().local_scale().z, s.scale) << "at " << s.at;
    }
}

TEST(ObjMovement, RotateByTakesTimeAsTheSpeedAndTheTurnsFollowOneAnother) {
    Movement m(R"("transforms": "rotateBy", "z": 1, "time": 90, "LoopType": "loop", "EaseType": "linear")");
    struct Sample {
        double at;
        float z;
    } samples[] = {{1, 90}, {2, 180}, {3.75, 337.5f}, {5, 90}, {9, 90}};
    for (auto s : samples) {
        m.until(s.at + Movement::first_frame);
        EXPECT_FLOAT_EQ(std::fmod(m.o().rotation().z, 360.0f), s.z) << "at " << s.at;
    }
}

TEST(ObjMovement, RotateToIsAWorldAngleEvenWhenLocalIsSet) {
    Movement m(R"("transforms": "rotateTo", "z": 90, "time": 1, "LoopType": "none", "EaseType": "linear",
                  "islocal": true)");
    m.until(2);
    EXPECT_FLOAT_EQ(m.o().world_rotation_z(), 90);
}

TEST(ObjMovement, MoveIsInTheParentsSpaceWhenLocalAndInWorldOtherwiseAndKeepsZ) {
    struct Case {
        bool local;
        bool world_coordinates; // which space must show (2, -1)
    } cases[] = {{true, false}, {false, true}};
    for (auto c : cases) {
        Movement m(std::string(R"("transforms": "move", "x": 2, "y": -1, "time": 1, "LoopType": "none",
                                  "EaseType": "linear", "islocal": )") +
                   (c.local ? "true" : "false"));
        float z_before = m.o().world_position().z;
        m.until(2);
        Vec3 p = c.world_coordinates ? m.o().world_position() : m.o().local_position();
        EXPECT_NEAR(p.x, 2, 1e-4f) << "local " << c.local;
        EXPECT_NEAR(p.y, -1, 1e-4f) << "local " << c.local;
        EXPECT_NEAR(m.o().world_position().z, z_before, 1e-4f) << "local " << c.local;
        EXPECT_FLOAT_EQ(m.o().local_position().z, 3) << "local " << c.local;
    }
}

TEST(ObjMovement, CurveAndLoopGoOverByTheNamesOfTheEnumerationValues) {
    // A move of x from 0 to 4 in 1 s, given by numbers as scene data may.
    struct Case {
        int ease, loop;
        double at;
        float x;
    } cases[] = {
        {2, 2, 0.5, 2},                // linear
        {0, 2, 0.5, 4 * -0.0876975f},  // easeInBack dips back first
        {1, 2, 0.25, 4 * -0.0996818f}, // easeInOutBack
        {2, 0, 1.25, 1},               // loop: starts again from 0
        {2, 1, 1.25, 3},               // pingPong: on its way back
        {2, 2, 1.25, 4},               // none: stays at the target
    };
    for (auto c : cases) {
        Movement m(R"("transforms": 0, "x": 4, "y": 0, "time": 1, "islocal": true, "EaseType": )" +
                   std::to_string(c.ease) + R"(, "LoopType": )" + std::to_string(c.loop));
        m.until(c.at + Movement::first_frame);
        EXPECT_NEAR(m.o().local_position().x, c.x, 1e-4f) << "ease " << c.ease << " loop " << c.loop;
    }
}

TEST(ObjMovement, StartsWhenFirstShownAndNotAtAllForAnUnknownKindOrAGoneObject) {
    // Hidden at start: the wait counts from when the object is first shown.
    Movement hidden(
        R"("transforms": "scale", "waitTime": 1, "time": 0, "LoopType": "none", "f_scale": [3, 3, 3])",
        false);
    hidden.until(5);
    hidden.o().set_active(true);
    hidden.until(5.75);
    EXPECT_FLOAT_EQ(hidden.o().local_scale().x, 1);
    hidden.until(6);
    EXPECT_FLOAT_EQ(hidden.o().local_scale().x, 3);

    Movement unknown(R"("transforms": 7, "time": 0, "f_scale": [3, 3, 3])");
    EXPECT_EQ(unknown.tw.world.scheduler().alive(), 0u); // ended at once, no wait
    unknown.until(2);
    EXPECT_EQ(unknown.tw.world.tweens().running(), 0u);
    EXPECT_EQ(unknown.o().local_position(), (Vec3{0, 0, 3}));

    Movement gone(R"("transforms": "scale", "waitTime": 1, "time": 0, "f_scale": [3, 3, 3])");
    Object& o = gone.o();
    gone.tw.world.destroy(o);
    gone.until(2);
    EXPECT_EQ(gone.tw.world.tweens().running(), 0u);
    EXPECT_FLOAT_EQ(o.local_scale().x, 1);
}

TEST(ObjMovement, BadNamesInSceneDataFailTheLoad) {
    TestWorld tw;
    EXPECT_THROW(tw.add_scene("s", scene_of(R"("transforms": "spin")")), DataError);
    EXPECT_THROW(tw.add_scene("s", scene_of(R"("EaseType": "easeOutBounce")")), DataError);
}
