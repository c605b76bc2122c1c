// item_feedback, item_button_feedback and tap_reaction: the room answering every touch.
#include "../../support/test_world.h"

#include "engine/camera.h"
#include "engine/sprite.h"
#include "game/placed_items/drag.h"
#include "game/placed_items/item_feedback.h"
#include "game/placed_items/spawning.h"
#include "game/placed_items/tap_reaction.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using game::placed_items::item_prefab;
using game::placed_items::tap_reaction;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// A toy that stays where it is dropped (its shadow made when it is first lifted), a duck template (hidden,
// hops back, reacts to a tap and lights up) that a capped spawner places from an item button, and a doll that
// hops when tapped.
const char* room = R"j(
    {"name": "Sounds", "children": [
        {"name": "click", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]},
        {"name": "pick", "components": [{"type": "AudioSource", "clip": "sounds/a.wav"}]},
        {"name": "drop", "components": [{"type": "AudioSource", "clip": "sounds/b.wav"}]},
        {"name": "no", "components": [{"type": "AudioSource", "clip": "sounds/c.wav"}]},
        {"name": "squeak", "components": [{"type": "AudioSource", "clip": "sounds/c.wav"}]}]},
    {"name": "Room", "children": [
        {"name": "toy", "scale": [2, 2, 1], "components": [
            {"type": "Canvas", "layer": -1}, {"type": "Sprite", "collection": "sprites/test.json"},
            {"type": "BoxCollider", "size": [1, 1, 0.2]},
            {"type": "Drag", "is_allowed_to_return": false},
            {"type": "item_feedback", "pick_up_sound": "Sounds/pick", "drop_sound": "Sounds/drop",
             "shadow_collection": "sprites/test.json", "shadow_sprite": "circle"}]},
        {"name": "duck", "active": false, "position": [3, 0, 0], "components": [
            {"type": "Canvas", "layer": -2}, {"type": "Sprite", "collection": "sprites/test.json"},
            {"type": "BoxCollider", "size": [1, 1, 0.2]}, {"type": "Drag"},
            {"type": "item_feedback", "pick_up_sound": "Sounds/pick", "drop_sound": "Sounds/drop"},
            {"type": "tap_reaction", "reaction_sound": "Sounds/squeak", "glow": "Room/duck/glow",
             "glow_time": 1}],
         "children": [{"name": "glow", "active": false}]}]},
    {"name": "Spawner", "components": [{"type": "item_prefab", "max_item_limit_number": 1,
        "item_prefab_1": "Room/duck", "clicked_sound1": "Sounds/click", "clicked_sound2": "Sounds/click",
        "clicked_sound3": "Sounds/click", "refused_sound": "Sounds/no"}]},
    {"name": "Button", "position": [-3, -3, 0], "components": [
        {"type": "Sprite", "collection": "sprites/test.json"}, {"type": "BoxCollider", "size": [1, 1, 0.2]},
        {"type": "TouchButton", "targetObject": "Spawner", "TouchUp": "item_1"},
        {"type": "item_button_feedback"}]},
    {"name": "Doll", "position": [-5, 2, 0], "components": [
        {"type": "BoxCollider", "size": [1, 2, 0.2]},
        {"type": "tap_reaction", "motion": "hop", "size": 0.5, "time": 0.4,
         "reaction_sound": "Sounds/squeak"}]})j";

struct FeedbackTest : ::testing::Test {
    TestWorld tw;
    void SetUp() override {
        tw.add_scene("room", scene_with_camera(room));
        tw.start("room");
    }
    Object& o(const std::string& path) { return tw.object(path); }
    Vec2 screen(Vec3 world) { return tw.world.main_camera()->world_to_screen(world); }
    // Sounds played from one source so far.
    long sounds_from(const std::string& source) {
        auto all = tw.recorder.of("sound");
        return std::count_if(all.begin(), all.end(), [&](auto& e) { return e.object == source; });
    }
    void tap(Vec2 at) {
        tw.touch_down(1, at);
        tw.step();
        tw.touch_up(1);
        tw.step();
    }
    // Clicks the item button and runs the frames up to its TouchUp (and the listeners).
    void press_button() {
        tw.mouse_down(tw.screen_of(o("Button")));
        tw.step();
        tw.mouse_up();
        auto ups = tw.recorder.of("message").size();
        for (int i = 0; i < 20 && tw.recorder.of("message").size() == ups; ++i)
            tw.step();
    }
};

} // namespace

TEST_F(FeedbackTest, AHeldItemLiftsWithItsShadowAndSettlesWhenDropped) {
    tw.touch_down(1, tw.screen_of(o("Room/toy")));
    tw.step();
    EXPECT_EQ(sounds_from("Sounds/pick"), 1);
    // The shadow is made on the first lift: under the item's bottom edge, drawn under its picture.
    Object& shadow = o("Room/toy/Shadow");
    EXPECT_TRUE(shadow.active_in_hierarchy());
    EXPECT_EQ(shadow.local_position(), (Vec3{0, -0.5f, 0}));
    EXPECT_NEAR(shadow.local_scale().x, 0.9f, 1e-5f);
    ASSERT_NE(shadow.get<Sprite>(), nullptr);
    EXPECT_EQ(shadow.get<Sprite>()->order, -1);
    EXPECT_EQ(shadow.get<Sprite>()->frame()->name, "circle");
    tw.run_for(0.3);
    EXPECT_NEAR(o("Room/toy").local_scale().x, 2 * 1.08f, 1e-4f);
    tw.touch_move(1, screen({2, 1, 0}));
    tw.step();
    tw.touch_up(1);
    tw.step();
    EXPECT_EQ(sounds_from("Sounds/drop"), 1);
    EXPECT_FALSE(o("Room/toy/Shadow").active_self());
    tw.run_for(0.4);
    EXPECT_NEAR(o("Room/toy").local_scale().x, 2, 1e-4f);
    EXPECT_NEAR(o("Room/toy").world_position().x, 2, 1e-3f) << "the drag itself is untouched";

    // A tap is one touch, one sound: the pick-up alone.
    tap(tw.screen_of(o("Room/toy")));
    tw.run_for(0.4);
    EXPECT_EQ(sounds_from("Sounds/pick"), 2);
    EXPECT_EQ(sounds_from("Sounds/drop"), 1);
}

TEST_F(FeedbackTest, ACopyOfALiftedItemStartsAtRest) {
    tw.touch_down(1, tw.screen_of(o("Room/toy")));
    tw.run_for(0.3);
    Object& copy = tw.world.instantiate(o("Room/toy"));
    EXPECT_EQ(copy.local_scale(), (Vec3{2, 2, 1}));
    EXPECT_FALSE(copy.child("Shadow")->active_self());
    EXPECT_TRUE(o("Room/toy/Shadow").active_self());
    EXPECT_GT(o("Room/toy").local_scale().x, 2.1f) << "the held original stays lifted";
}

TEST_F(FeedbackTest, AnAcceptedPressPopsTheItemAndARefusedOneShakesTheButton) {
    press_button();
    ASSERT_TRUE(o("Room/duck").active_self());
    float smallest = 2, largest = 0;
    for (int i = 0; i < 20; ++i) {
        smallest = std::min(smallest, o("Room/duck").local_scale().x);
        largest = std::max(largest, o("Room/duck").local_scale().x);
        tw.step();
    }
    EXPECT_NEAR(smallest, 0.8f, 0.03f);
    EXPECT_GT(largest, 1.01f) << "a slight overshoot";
    EXPECT_FLOAT_EQ(o("Room/duck").local_scale().x, 1);
    EXPECT_EQ(sounds_from("Sounds/no"), 0);

    // The cap of 1 is reached: the next press is refused, with the "no" alone.
    tw.run_for(0.5);
    const long clicks = sounds_from("Sounds/click");
    press_button();
    EXPECT_EQ(sounds_from("Sounds/no"), 1);
    EXPECT_EQ(sounds_from("Sounds/click"), clicks);
    float widest = 0;
    for (int i = 0; i < 30; ++i) {
        widest = std::max(widest, std::abs(o("Button").rotation().z));
        tw.step();
    }
    EXPECT_GT(widest, 5);
    EXPECT_EQ(o("Button").rotation().z, 0);

    // Hidden in the middle of a shake, it comes back straight.
    tw.run_for(0.5);
    press_button();
    tw.step(3);
    ASSERT_NE(o("Button").rotation().z, 0);
    o("Button").set_active(false);
    EXPECT_EQ(o("Button").rotation().z, 0);
}

TEST_F(FeedbackTest, ATapReactsADragDoesNot) {
    press_button();
    tw.run_for(0.5);
    Object& duck = o("Room/duck");
    tap(tw.screen_of(duck));
    EXPECT_EQ(sounds_from("Sounds/squeak"), 1);
    EXPECT_EQ(sounds_from("Sounds/pick") + sounds_from("Sounds/drop"), 0) << "the reaction alone";
    EXPECT_TRUE(o("Room/duck/glow").active_self());
    float widest = 0;
    for (int i = 0; i < 30; ++i) {
        widest = std::max(widest, std::abs(duck.rotation().z));
        tw.step();
    }
    EXPECT_GT(widest, 3);
    EXPECT_EQ(duck.rotation().z, 0);
    tw.run_for(0.7);
    EXPECT_FALSE(o("Room/duck/glow").active_self()) << "the glow goes out after its time";
    EXPECT_NEAR(duck.world_position().x, 3, 1e-3f) << "the tap hop of Drag landed on the spot";

    // A drag is no tap; the duck is dragged and hops back.
    tw.touch_down(2, tw.screen_of(duck));
    tw.step();
    tw.touch_move(2, screen({1, 1, 0}));
    tw.step();
    tw.touch_up(2);
    tw.run_for(0.7);
    EXPECT_EQ(sounds_from("Sounds/squeak"), 1);
    EXPECT_EQ(sounds_from("Sounds/pick"), 1) << "taken up once the finger travelled";
    EXPECT_EQ(sounds_from("Sounds/drop"), 1);
}

// A press on the item button whose pointer leaves it upward, into the room, places the item under
// the pointer, with the click alone (its pick-up and its tap reaction are the placement's), and the
// same pointer drags it; let go, the duck hops back to where a tap would have shown it. Past the
// cap: the "no", the shake, and nothing follows. The ways a pointer does it, each in a fresh room.
TEST(PullOutOfTheBar, ThePressThatLeavesTheButtonUpwardCarriesTheItem) {
    enum class Way { finger, mouse, finger_lifting_as_it_leaves };
    for (Way way : {Way::finger, Way::mouse, Way::finger_lifting_as_it_leaves}) {
        SCOPED_TRACE(static_cast<int>(way));
        item_prefab::reset_order();
        TestWorld tw;
        tw.add_scene("room", scene_with_camera(room));
        tw.start("room");
        auto screen = [&](Vec3 world) { return tw.world.main_camera()->world_to_screen(world); };
        auto sounds = [&](const std::string& source) {
            auto all = tw.recorder.of("sound");
            return std::count_if(all.begin(), all.end(), [&](auto& e) { return e.object == source; });
        };
        auto down = [&](Vec2 at) { way == Way::mouse ? tw.mouse_down(at) : tw.touch_down(1, at); };
        auto move = [&](Vec2 at) { way == Way::mouse ? tw.mouse_move(at) : tw.touch_move(1, at); };
        auto up = [&] { way == Way::mouse ? tw.mouse_up() : tw.touch_up(1); };
        Object& duck = tw.object("Room/duck");
        Object& button = tw.object("Button");

        down(tw.screen_of(button));
        tw.step(4);
        move(screen({-3, -2.7f, 0}));
        tw.step(2);
        EXPECT_FALSE(duck.active_self()) << "still on the button";
        move(screen({-3, -1.5f, 0}));
        if (way == Way::finger_lifting_as_it_leaves) up();
        tw.step();
        ASSERT_TRUE(duck.active_self());
        EXPECT_EQ(tw.recorder.texts("message"), std::vector<std::string>{"item_1"});
        EXPECT_EQ(sounds("Sounds/click"), 1);
        if (way != Way::finger_lifting_as_it_leaves) {
            EXPECT_NEAR(duck.world_position().x, -3, 1e-3f);
            EXPECT_NEAR(duck.world_position().y, -1.5f, 1e-3f);
            move(screen({1, 1, 0}));
            tw.step(2);
            EXPECT_NEAR(duck.world_position().x, 1, 1e-3f) << "the same pointer drags it";
            EXPECT_NEAR(duck.world_position().y, 1, 1e-3f);
            up();
        }
        tw.run_for(0.8);
        EXPECT_NEAR(duck.world_position().x, 3, 1e-3f) << "hopped back to its starting place";
        EXPECT_NEAR(duck.world_position().y, 0, 1e-3f);
        EXPECT_EQ(sounds("Sounds/pick") + sounds("Sounds/squeak"), 0) << "the click alone";
        EXPECT_EQ(sounds("Sounds/drop"), way == Way::finger_lifting_as_it_leaves ? 0 : 1);
        EXPECT_NEAR(button.local_scale().x, 1, 1e-5f) << "the button shrank back";
        EXPECT_EQ(tw.recorder.texts("message").size(), 1u) << "and never completed its press";

        // The cap of 1 is reached: the "no", the shake, and the duck stays where it is.
        down(tw.screen_of(button));
        tw.step(4);
        move(screen({-3, -1.5f, 0}));
        tw.step();
        move(screen({0, 2, 0}));
        float widest = 0;
        for (int i = 0; i < 10; ++i) {
            widest = std::max(widest, std::abs(button.rotation().z));
            tw.step();
        }
        up();
        tw.run_for(0.5);
        EXPECT_EQ(sounds("Sounds/no"), 1);
        EXPECT_EQ(sounds("Sounds/click"), 1);
        EXPECT_GT(widest, 5);
        EXPECT_NEAR(duck.world_position().x, 3, 1e-3f);
    }
}

TEST_F(FeedbackTest, AHeldItemIsDrawnAboveEverythingUntilLetGoAndTheOneLastPickedUpStaysOnTop) {
    o("Spawner").get<item_prefab>()->max_item_limit_number = 3;
    tw.world.send(o("Spawner"), "item_1");
    tw.step();
    Canvas& toy = *o("Room/toy").get<Canvas>();
    Canvas& duck = *o("Room/duck").get<Canvas>();
    ASSERT_LT(toy.order, duck.order) << "the duck was placed after the toy";

    // Picked up, the toy is drawn above everything of the room, whatever its layer, and the pick-up
    // counts on the shared counter: let go, it is back in its layer, the newest there.
    const std::int32_t before = item_prefab::order;
    tw.touch_down(1, tw.screen_of(o("Room/toy")));
    tw.step();
    EXPECT_EQ(item_prefab::order, before + 1);
    EXPECT_EQ(toy.layer, 0);
    EXPECT_GT(toy.order, duck.order);
    tw.touch_up(1);
    tw.step();
    EXPECT_EQ(toy.layer, -1);
    EXPECT_EQ(toy.order, before + 1);
    EXPECT_GT(toy.order, duck.order) << "the one last picked up is on top";

    // The duck placed while the toy is held: the toy stays above it while held, and goes under it,
    // the newer, when let go.
    tw.touch_down(1, tw.screen_of(o("Room/toy")));
    tw.step();
    tw.world.send(o("Spawner"), "item_1");
    tw.touch_move(1, screen({1, 0, 0}));
    tw.step();
    EXPECT_GT(toy.order, duck.order);
    tw.touch_up(1);
    tw.step();
    EXPECT_LT(toy.order, duck.order);

    // The duck held while it is placed again: the copy left behind takes the duck's resting
    // order, and the duck comes down to the new order of its placement.
    tw.touch_down(1, tw.screen_of(o("Room/duck")));
    tw.step();
    tw.world.send(o("Spawner"), "item_1");
    const std::int32_t placed = item_prefab::order;
    // A copy goes in right after its original.
    const auto& room_objects = o("Room").children();
    auto at = std::find(room_objects.begin(), room_objects.end(), &o("Room/duck"));
    ASSERT_NE(at + 1, room_objects.end());
    Object* newest = *(at + 1);
    EXPECT_EQ(newest->get<Canvas>()->order, placed - 1);
    EXPECT_EQ(newest->get<Canvas>()->layer, -2) << "the copy lies in the duck's own layer";
    tw.touch_move(1, screen({3, 1, 0}));
    tw.step();
    EXPECT_GT(duck.order, placed);
    tw.touch_up(1);
    tw.step();
    EXPECT_EQ(duck.order, placed);
}

TEST_F(FeedbackTest, TheDollHopsOnTheSpot) {
    tap(tw.screen_of(o("Doll")));
    EXPECT_EQ(sounds_from("Sounds/squeak"), 1);
    float highest = 2;
    for (int i = 0; i < 30; ++i) {
        highest = std::max(highest, o("Doll").world_position().y);
        tw.step();
    }
    EXPECT_NEAR(highest, 2.5f, 0.05f);
    EXPECT_EQ(o("Doll").world_position(), (Vec3{-5, 2, 0}));
    // Only the first finger on it counts: a second one tapping meanwhile does nothing.
    tw.touch_down(1, tw.screen_of(o("Doll")));
    tw.step();
    tw.touch_down(2, tw.screen_of(o("Doll")));
    tw.step();
    tw.touch_up(2);
    tw.step();
    EXPECT_EQ(sounds_from("Sounds/squeak"), 1);
    tw.touch_up(1);
    tw.step();
    EXPECT_EQ(sounds_from("Sounds/squeak"), 2);
}

TEST(TapReaction, AHopOnADraggableItemBecomesAWiggleAndASpinTurnsOnce) {
    // A hop tween would take the item's position over from Drag's hop back, whose landing
    // switches the collider on again.
    TestWorld tw;
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "ball", "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]}, {"type": "Drag"},
            {"type": "tap_reaction", "motion": "hop", "size": 1}]},
        {"name": "globe", "position": [3, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 0.2]},
            {"type": "tap_reaction", "motion": "spin", "time": 0.5}]})j"));
    tw.start("s");
    Object& ball = tw.object("ball");
    tw.touch_down(1, tw.screen_of(ball));
    tw.step();
    tw.touch_up(1);
    float widest = 0;
    for (int i = 0; i < 40; ++i) {
        tw.step();
        widest = std::max(widest, std::abs(ball.rotation().z));
    }
    EXPECT_GT(widest, 2) << "it wiggled";
    EXPECT_EQ(ball.rotation().z, 0);
    EXPECT_EQ(ball.world_position(), (Vec3{}));
    EXPECT_TRUE(ball.get<BoxCollider>()->enabled()) << "Drag's hop back landed";

    Object& globe = tw.object("globe");
    tw.touch_down(2, tw.screen_of(globe));
    tw.step();
    tw.touch_up(2);
    tw.step();
    tw.run_for(0.6);
    EXPECT_NEAR(globe.rotation().z, 360, 0.01f);
}
