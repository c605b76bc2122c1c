// Drag: following the pointer, the notifications, and the hop back on release.
#include "../../support/test_world.h"

#include "engine/camera.h"
#include "game/placed_items/drag.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using game::placed_items::Drag;
using game::placed_items::Notification;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// A 2 x 2 box at (0, 0, 2), and a second one with the return switched off.
const char* room = R"j(
    {"name": "toy", "position": [0, 0, 2], "components": [
        {"type": "BoxCollider", "size": [2, 2, 1]}, {"type": "Drag", "screenPoint": [0, 0, 12]}]},
    {"name": "stays", "position": [3, 0, 0], "components": [
        {"type": "BoxCollider"}, {"type": "Drag", "is_allowed_to_return": false}]})j";

// Each test gets a freshly started world. Notifications from "toy" are collected in order in
// heard; "stays" is not listened to, so its test checks positions and the collider alone.
struct DragTest : ::testing::Test {
    TestWorld tw;
    std::vector<std::string> heard;
    void SetUp() override {
        tw.add_scene("room", scene_with_camera(room));
        tw.start("room");
        listen(drag("toy"));
    }
    Drag& drag(const std::string& name) { return *tw.object(name).get<Drag>(); }
    void listen(Drag& d) {
        d.ActionDownEvent.add([this] { heard.push_back("down"); });
        d.ActionMoveEvent.add([this] { heard.push_back("move"); });
        d.ActionUpEvent.add([this] { heard.push_back("up"); });
    }
    // Pointer positions are written as world points and turned into screen points here, so a test
    // can compare where the pointer is with where the object ends up in the same units.
    Vec2 screen(Vec3 world) { return tw.world.main_camera()->world_to_screen(world); }
    Vec3 at(const std::string& name) { return tw.object(name).world_position(); }
    bool collider_on(const std::string& name) { return tw.object(name).get<BoxCollider>()->enabled(); }
};

void expect_near(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

} // namespace

// The offset is the object minus the grabbed point: 0 - 0.5 = -0.5 on both axes. With the pointer
// at (2, 1) the toy therefore stands at (1.5, 0.5), while its z stays 2 although the pointer's
// points have z 0. The four moves are one for the frame that moved and three for the frames held
// still; the frame of the press raises none.
TEST_F(DragTest, GrabbedPointStaysUnderThePointerAndZIsKept) {
    tw.mouse_down(screen({0.5f, 0.5f, 0})); // off centre
    tw.step();
    tw.mouse_move(screen({2, 1, 0}));
    tw.step();
    expect_near(at("toy"), {1.5f, 0.5f, 2}, "after the move");
    expect_near(drag("toy").offset, {-0.5f, -0.5f, 0}, "offset");
    // Held still: the object stays and the move notification is raised every frame.
    tw.step(3);
    expect_near(at("toy"), {1.5f, 0.5f, 2}, "held still");
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "move", "move", "move", "move"}));
}

TEST_F(DragTest, ReleaseHopsBackFromTheDropPointWithTheColliderOffUntilItLands) {
    tw.mouse_down(screen({0, 0, 0}));
    tw.step();
    tw.mouse_move(screen({3, -2, 0}));
    tw.step();
    tw.mouse_up();
    tw.step(); // the release frame: the hop starts at the drop point
    expect_near(at("toy"), {3, -2, 2}, "drop point");
    EXPECT_FALSE(collider_on("toy"));
    // Holds the greatest height above the straight line from the drop point to home, not the
    // greatest y. That line rises from y -2 to 0 in 16 steps of 1/32 s, so after 8 steps it is at
    // -1. The loop stops one step short of landing.
    float highest = -2;
    for (int i = 0; i < 15; ++i) {
        tw.step(1, 1.0 / 32);
        highest = std::max(highest, at("toy").y - (-2.0f * (1 - static_cast<float>(i + 1) / 16)));
    }
    EXPECT_GT(highest, 1.2f); // well above the straight path
    // A touch during the hop reaches nothing.
    heard.clear();
    // The finger goes down where the toy is, but the collider is still off as this last step
    // begins. The step also completes the 0.5 s, so the toy is home when it ends.
    tw.touch_down(7, screen(at("toy")));
    tw.step(1, 1.0 / 32);
    tw.touch_up(7);
    EXPECT_EQ(at("toy"), (Vec3{0, 0, 2})); // landed exactly after 0.5 s
    EXPECT_TRUE(collider_on("toy"));
    tw.step();
    EXPECT_TRUE(heard.empty());
    // Right after the hop it can be grabbed again.
    tw.mouse_down(screen({0, 0, 0}));
    tw.step();
    EXPECT_EQ(heard, std::vector<std::string>{"down"});
}

// The hop leads back to the recorded start, not to the pointer: grabbed at x 0.2, the toy keeps x
// 0. The steps add up to 0.25, 0.375 and 0.5 s, so the collider is checked once in the air and
// once after landing. No move is heard, as the release comes in the frame right after the press.
TEST_F(DragTest, TapHopsOnTheSpotOverHalfASecond) {
    tw.mouse_down(screen({0.2f, 0, 0}));
    tw.step();
    tw.mouse_up();
    tw.step(); // the release frame: the hop starts
    tw.step(1, 0.25);
    EXPECT_NEAR(at("toy").y, 1.5f, 1e-4f); // the top of the hop, halfway
    EXPECT_NEAR(at("toy").x, 0, 1e-6f);
    tw.step(1, 0.125);
    EXPECT_FALSE(collider_on("toy"));
    tw.step(1, 0.125);
    EXPECT_EQ(at("toy"), (Vec3{0, 0, 2}));
    EXPECT_TRUE(collider_on("toy"));
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
}

TEST_F(DragTest, WithoutReturnTheObjectStaysWhereItWasDropped) {
    tw.mouse_down(screen(at("stays")));
    tw.step();
    tw.mouse_move(screen({-1, 2, 0}));
    tw.step();
    tw.mouse_up();
    // Long enough for a hop to have finished, so a return that was wrongly started would show in
    // the position.
    tw.step(60);
    expect_near(at("stays"), {-1, 2, 0}, "dropped");
    EXPECT_TRUE(collider_on("stays"));
}

// A slow frame: the last moves and the lift arrive together, and the frame sees only the lift.
// The item ends where the finger (or the mouse) lifted, and hops back from there.
void lift_in_one_frame(DragTest& t, bool touch) {
    for (const char* name : {"stays", "toy"}) {
        SCOPED_TRACE(name);
        const Vec3 from = t.at(name);
        const Vec3 lift = from + Vec3{-2, 1.5f, 0};
        touch ? t.tw.touch_down(4, t.screen(from)) : t.tw.mouse_down(t.screen(from));
        t.tw.step();
        for (float f : {0.25f, 0.5f, 0.75f, 1.0f}) {
            const Vec2 p = t.screen(from + (lift - from) * f);
            touch ? t.tw.touch_move(4, p) : t.tw.mouse_move(p);
        }
        touch ? t.tw.touch_up(4) : t.tw.mouse_up();
        t.tw.step();
        expect_near(t.at(name), lift, "the frame of the lift");
        t.tw.step(60);
    }
    expect_near(t.at("stays"), {1, 1.5f, 0}, "without return, for good");
    EXPECT_EQ(t.heard, (std::vector<std::string>{"down", "move", "up"}))
        << "the last step is a move like any other";
}

TEST_F(DragTest, LastMovesAndTheLiftInOneFrameEndWhereTheMouseLifts) {
    lift_in_one_frame(*this, false);
}

TEST_F(DragTest, LastMovesAndTheLiftInOneFrameEndWhereTheFingerLifts) {
    lift_in_one_frame(*this, true);
}

TEST_F(DragTest, OnlyThePointerThatTookItMovesIt) {
    tw.touch_down(1, screen({0, 0, 0}));
    tw.step();
    tw.touch_move(1, screen({1, 1, 0}));
    tw.step();
    // A second finger, and the mouse, on the held object: it stays with finger 1.
    tw.touch_down(2, screen({1, 1, 0}));
    // Both new pointers press inside the toy's 2 x 2 box, now centred on (1, 1), so they would
    // take it if it were free.
    tw.mouse_down(screen({1.2f, 0.8f, 0}));
    tw.step();
    tw.touch_move(2, screen({-3, -3, 0}));
    tw.mouse_move(screen({3, -3, 0}));
    // All three pointers move before the same frame, and the toy must follow finger 1 alone,
    // whatever the order of the events.
    tw.touch_move(1, screen({2, 1, 0}));
    tw.step();
    expect_near(at("toy"), {2, 1, 2}, "with finger 1");
    tw.touch_up(2);
    tw.mouse_up();
    tw.step(40);
    expect_near(at("toy"), {2, 1, 2}, "the other pointers lifted: no drop, no hop");
    EXPECT_TRUE(collider_on("toy"));
    // Finger 1 lifts: the hop goes back to where finger 1 picked it up.
    tw.touch_up(1);
    tw.step(40);
    expect_near(at("toy"), {0, 0, 2}, "home");
    // Counted rather than compared as a whole list, because moves are raised on each held frame.
    // The presses and lifts of the other two pointers must add no "down" or "up".
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "down"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "up"), 1);
    // Free again for any pointer.
    tw.touch_down(3, screen({0, 0, 0}));
    tw.step();
    tw.touch_move(3, screen({-1, 0, 0}));
    tw.step();
    expect_near(at("toy"), {-1, 0, 2}, "taken by finger 3");
}

// A held object ignores other pointers, so hiding it has to end the hold: the lift of finger 1 is
// lost, and without that finger 2 could never take it.
TEST_F(DragTest, HiddenWhileHeldItIsFreeWhenShownAgain) {
    tw.touch_down(1, screen({0, 0, 0}));
    tw.step();
    tw.object("toy").set_active(false);
    tw.touch_up(1); // never reaches the hidden object
    tw.step();
    tw.object("toy").set_active(true);
    tw.touch_down(2, screen({0, 0, 0}));
    tw.step();
    tw.touch_move(2, screen({1, 0, 0}));
    tw.step();
    expect_near(at("toy"), {1, 0, 2}, "taken by finger 2");
}

// The offset is taken first, with pointer and toy both at the origin, which gives zero; taken
// after the listener it would be (1, 1, 0). The start is recorded last, so a listener that moves
// the object also changes the place it hops back to.
TEST_F(DragTest, DownListenersRunBeforeTheStartIsRecorded) {
    drag("toy").ActionDownEvent.add([this] { tw.object("toy").set_world_position({1, 1, 2}); });
    tw.mouse_down(screen({0, 0, 0}));
    tw.step();
    EXPECT_EQ(drag("toy").old_position, (Vec3{1, 1, 2}));
    expect_near(drag("toy").offset, {0, 0, 0}, "offset taken before the listeners");
}

TEST_F(DragTest, DestroyedDuringTheHopEndsQuietly) {
    tw.mouse_down(screen({0, 0, 0}));
    tw.step();
    tw.mouse_up();
    tw.step();
    tw.world.destroy(tw.object("toy"));
    // Counted after the destroy, so the check covers what the following frames log while the hop
    // would still have been running.
    auto lines = tw.world.log_lines().size();
    tw.step(60);
    EXPECT_EQ(tw.world.tweens().running(), 0u);
    EXPECT_EQ(tw.world.log_lines().size(), lines);
}

TEST(DragAlone, WithoutCameraOrColliderTheHandlersStopEarly) {
    TestWorld tw;
    tw.add_scene(
        "bare", R"({"objects": [{"name": "toy", "position": [1, 2, 3], "components": [{"type": "Drag"}]}]})");
    tw.start("bare");
    Drag& d = *tw.object("toy").get<Drag>();
    int downs = 0, moves = 0, ups = 0;
    d.ActionDownEvent.add([&] { ++downs; });
    d.ActionMoveEvent.add([&] { ++moves; });
    d.ActionUpEvent.add([&] { ++ups; });
    // The handlers are called directly, since without a collider no pointer could hit the object.
    // The toy stands at (1, 2, 3), so an old_position still at zero shows that nothing was
    // recorded.
    d.pointer_down({-1, {10, 10}});
    d.pointer_drag({-1, {500, 300}});
    EXPECT_EQ(downs + moves, 0);
    EXPECT_EQ(d.old_position, (Vec3{}));
    EXPECT_EQ(d.offset, (Vec3{}));
    EXPECT_EQ(tw.object("toy").world_position(), (Vec3{1, 2, 3}));
    // No box collider: the up notification, then nothing; no hop.
    d.pointer_up({-1, {500, 300}});
    // The up notification does not depend on an earlier successful press: downs is still 0 here.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(tw.world.tweens().running(), 0u);
    // The move notification by name.
    tw.world.send(tw.object("toy"), "_rem_event_function");
    EXPECT_EQ(moves, 1);
}

// The third listener removes the second while the list is being raised. The first raise has
// already called all three, giving "abc", and the second gives "ac". That second raise also
// removes the same token again, which must leave the other listeners in place.
TEST(DragNotification, CallsInOrderAndRemovalTakesEffectFromTheNextRaise) {
    Notification n;
    std::string calls;
    Notification::Token b = 0;
    n.add([&] { calls += "a"; });
    b = n.add([&] { calls += "b"; });
    n.add([&] {
        calls += "c";
        n.remove(b);
    });
    n.raise();
    n.raise();
    EXPECT_EQ(calls, "abcac");
    Notification none;
    none.raise();
    EXPECT_TRUE(none.empty());
}
