// The world's frame: scene switches, pointer events on colliders, copies, cameras, drawing order.
#include "../support/test_world.h"

#include "engine/control.h"
#include "engine/sequence.h"
#include "engine/sprite.h"

#include <gtest/gtest.h>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

std::vector<std::string>* journal = nullptr;

// Notes pointer hooks and can ask for a scene when pressed.
struct Touchy : Component {
    static void describe(ComponentInfo<Touchy>& info) {
        info.field("tag", &Touchy::tag).field("load", &Touchy::load).field("ref", &Touchy::ref);
    }
    std::string tag;
    std::string load;
    Object* ref = nullptr;
    static inline int process_wide = 0;
    void note(const std::string& s) {
        if (journal) journal->push_back(tag + ":" + s);
    }
    void pointer_down(const Pointer& p) override {
        note("down " + std::to_string(p.id));
        if (!load.empty()) {
            world().load_scene(load);
            ++process_wide; // code after the request still runs in this frame
        }
    }
    void pointer_drag(const Pointer& p) override { note("drag " + std::to_string(p.id)); }
    void pointer_up(const Pointer& p) override { note("up " + std::to_string(p.id)); }
};

const char* two_boxes = R"j(
    {"name": "back", "position": [0, 0, 1], "components": [{"type": "BoxCollider"}, {"type": "Touchy", "tag": "back"}]},
    {"name": "front", "position": [0, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "Touchy", "tag": "front", "load": "other"}]},
    {"name": "right", "position": [3, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "Touchy", "tag": "right"}]})j";

struct WorldTest : ::testing::Test {
    std::vector<std::string> log;
    TestWorld tw;
    void SetUp() override {
        journal = &log;
        tw.registry.add<Touchy>("Touchy");
    }
    void TearDown() override { journal = nullptr; }
    // Starts the two_boxes scene with no press loading another; returns where "right" is.
    Vec2 start_boxes_in_place() {
        tw.add_scene("s", scene_with_camera(two_boxes));
        tw.add_scene("other", scene_with_camera(""));
        tw.start("s");
        tw.object("front").get<Touchy>()->load.clear();
        return tw.screen_of(tw.object("right"));
    }
};

} // namespace

TEST_F(WorldTest, PointerGoesDownOnTheNearestColliderAndIsFollowedUntilReleased) {
    Vec2 right = start_boxes_in_place();
    tw.mouse_down(right);
    tw.step();
    tw.step();
    tw.mouse_move({1, 1}); // off every collider: still dragged, then released there
    tw.step();
    tw.mouse_up();
    tw.step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"right:down -1", "right:drag -1", "right:drag -1", "right:up -1"}));

    // Two fingers hold two objects; the nearer of two overlapping colliders takes the press.
    log.clear();
    tw.touch_down(100, tw.screen_of(tw.object("front")));
    tw.touch_down(200, right);
    tw.step();
    tw.touch_up(100);
    tw.step();
    tw.touch_up(200);
    tw.step();
    EXPECT_EQ(log, (std::vector<std::string>{"front:down 0", "right:down 1", "front:up 0", "right:drag 1",
                                             "right:up 1"}));
}

TEST_F(WorldTest, OfCollidersMetAtOneDistanceThePointerTakesTheOneDrawnOnTop) {
    // Three boxes in one plane, overlapping at the centre: a canvas item, a later one in the tree
    // drawn under it, and a free sprite under both.
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "a", "components": [{"type": "Canvas", "order": 2002},
            {"type": "Sprite", "collection": "sprites/test.json"}, {"type": "BoxCollider", "size": [2, 2, 0.2]},
            {"type": "Touchy", "tag": "a"}]},
        {"name": "b", "components": [{"type": "Canvas", "order": 2001},
            {"type": "Sprite", "collection": "sprites/test.json"}, {"type": "BoxCollider", "size": [2, 2, 0.2]},
            {"type": "Touchy", "tag": "b"}]},
        {"name": "free", "components": [{"type": "Sprite", "collection": "sprites/test.json", "order": 100},
            {"type": "BoxCollider", "size": [2, 2, 0.2]}, {"type": "Touchy", "tag": "free"}]})j"));
    tw.start("s");
    auto press = [&] {
        log.clear();
        tw.mouse_down(tw.screen_of(tw.object("a")));
        tw.step();
        tw.mouse_up();
        tw.step();
        return log.empty() ? std::string() : log.front();
    };
    EXPECT_EQ(press(), "a:down -1");
    tw.object("b").get<Canvas>()->order = 2003; // b lifted above a
    EXPECT_EQ(press(), "b:down -1");
    tw.object("free").get<Sprite>()->order = 2003; // a tie of orders: a free sprite is under a canvas
    EXPECT_EQ(press(), "b:down -1");
    tw.object("free").get<Sprite>()->order = 9000;
    EXPECT_EQ(press(), "free:down -1");
}

TEST_F(WorldTest, SceneLoadTakesEffectOnTheNextFrameAndProcessStateSurvives) {
    tw.add_scene("s", scene_with_camera(two_boxes));
    tw.add_scene("other", scene_with_camera(R"j({"name": "x"})j"));
    tw.start("s");
    int before = Touchy::process_wide;
    tw.mouse_down(tw.screen_of(tw.object("front")));
    tw.step();
    EXPECT_EQ(tw.world.scene_name(), "s"); // the rest of the frame runs in the old scene
    EXPECT_EQ(Touchy::process_wide, before + 1);
    std::uint64_t press_frame = tw.world.frame_count();
    tw.step();
    EXPECT_EQ(tw.world.scene_name(), "other");
    auto scenes = tw.recorder.of("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].frame, press_frame + 1);
    EXPECT_EQ(tw.world.find("front"), nullptr);

    tw.world.load_scene("nowhere"); // not in the build: logged, nothing else
    tw.step();
    EXPECT_EQ(tw.world.scene_name(), "other");
    EXPECT_EQ(tw.recorder.texts("log").back(), "no scene named \"nowhere\" in the build");
}

TEST_F(WorldTest, FindSeesActiveObjectsOnlyAndPathsSeeAll) {
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "a", "children": [{"name": "dot (1)", "active": false}]},
        {"name": "dot (1)"})j"));
    tw.start("s");
    EXPECT_EQ(tw.world.find("dot (1)"), tw.world.find_path("dot (1)"));
    EXPECT_NE(tw.world.find_path("a/dot (1)"), nullptr);
    EXPECT_EQ(tw.world.find_path("a/nothing"), nullptr);
    tw.object("dot (1)").set_active(false);
    EXPECT_EQ(tw.world.find("dot (1)"), nullptr);
}

TEST_F(WorldTest, CopyIsFullAndPointsInsideItself) {
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "outside"},
        {"name": "t", "active": false, "position": [1, 2, 0], "components": [{"type": "Touchy", "tag": "t", "ref": "t/child"}],
         "children": [{"name": "child", "components": [{"type": "Touchy", "tag": "c", "ref": "outside"}]}]})j"));
    tw.start("s");
    Object& t = tw.object("t");
    Object& copy = tw.world.instantiate(t);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_FALSE(copy.active_self());
    EXPECT_EQ(copy.local_position(), (Vec3{1, 2, 0}));
    Object* copied_child = copy.child("child");
    ASSERT_NE(copied_child, nullptr);
    EXPECT_EQ(copy.get<Touchy>()->ref, copied_child);                   // inside: remapped
    EXPECT_EQ(copied_child->get<Touchy>()->ref, &tw.object("outside")); // outside: kept
    EXPECT_EQ(copy.get<Touchy>()->tag, "t");
    auto& roots = tw.world.scene()->roots();
    EXPECT_EQ(roots[std::find(roots.begin(), roots.end(), &t) - roots.begin() + 1], &copy);
}

TEST_F(WorldTest, DestroyedObjectsLeaveAtTheEndOfTheFrame) {
    tw.add_scene("s", scene_with_camera(R"j({"name": "p", "children": [{"name": "c"}]})j"));
    tw.start("s");
    Object& p = tw.object("p");
    tw.world.destroy(p);
    EXPECT_TRUE(tw.object("p/c").destroyed());
    EXPECT_EQ(tw.world.find("c"), nullptr);
    tw.step();
    EXPECT_EQ(tw.world.find_path("p"), nullptr);
}

namespace {

// A scene of one main camera at (1, 0, -10) that shows 5 units above and below its centre and at
// least 6.67 to each side.
Camera* start_camera_scene(TestWorld& tw) {
    tw.add_scene("s", R"j({"objects": [{"name": "cam", "position": [1, 0, -10],
        "components": [{"type": "Camera", "main": true, "size": 5, "min_half_width": 6.67}]}]})j");
    tw.start("s");
    return tw.world.main_camera();
}

} // namespace

TEST_F(WorldTest, CameraKeepsTheSafeWidthOnNarrowScreensAndMapsPixelsBothWays) {
    Camera* cam = start_camera_scene(tw);
    struct Case {
        Vec2 screen;
        float half_w, half_h;
    } cases[] = {{{1280, 720}, 5 * 1280.f / 720, 5},
                 {{1024, 768}, 6.67f, 6.67f * 768 / 1024},
                 {{2520, 1080}, 5 * 2520.f / 1080, 5}};
    for (auto c : cases) {
        tw.backend.set_screen_size(c.screen);
        EXPECT_NEAR(cam->half_extent().x, c.half_w, 1e-4) << c.screen.x;
        EXPECT_NEAR(cam->half_extent().y, c.half_h, 1e-4) << c.screen.x;
        Vec3 w = cam->screen_to_world({c.screen.x / 4, c.screen.y / 4}, 10);
        EXPECT_NEAR(w.x, 1 - c.half_w / 2, 1e-4);
        EXPECT_NEAR(w.y, c.half_h / 2, 1e-4);
        EXPECT_NEAR(w.z, 0, 1e-6);
        Vec2 back = cam->world_to_screen(w);
        EXPECT_NEAR(back.x, c.screen.x / 4, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y / 4, 1e-2);
    }
}

// With unsafe edges reported, the safe view (the camera's size, at least min_half_width wide)
// fits the rest of the window, centred on it; the edges show more at the same scale.
TEST_F(WorldTest, CameraKeepsItsSafeViewInsideTheWindowsSafeEdges) {
    Camera* cam = start_camera_scene(tw);
    struct Case {
        Vec2 screen;
        ScreenInsets insets;
        Vec2 safe_left_top, safe_right_bottom; // pixels
    } cases[] = {
        {{1280, 720}, {100, 0, 60, 40}, {100, 0}, {1220, 680}},     // a notch at the left, a home bar
        {{1024, 768}, {0, 24, 0, 20}, {0, 24}, {1024, 748}},        // 4:3: the width decides
        {{2340, 1080}, {132, 0, 132, 63}, {132, 0}, {2208, 1017}},  // a phone held sideways
        {{720, 1280}, {0, 140, 0, 100}, {0, 140}, {720, 1180}},     // upright
        {{640, 360}, {900, 900, 900, 900}, {639, 359}, {640, 360}}, // more inset than window
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        tw.backend.set_screen_size(c.screen);
        tw.backend.set_insets(c.insets);
        Vec2 half = cam->half_extent();
        Vec2 safe{c.safe_right_bottom.x - c.safe_left_top.x, c.safe_right_bottom.y - c.safe_left_top.y};
        EXPECT_NEAR(half.x / half.y, safe.x / safe.y, 1e-3) << "unstretched";
        EXPECT_TRUE(half.y >= 5 - 1e-4 && half.x >= 6.67f - 1e-4) << half.x << " " << half.y;
        EXPECT_TRUE(std::abs(half.y - 5) < 1e-4 || std::abs(half.x - 6.67f) < 1e-4)
            << "no wider than it must";
        // The safe view's corners land on the safe part's corners, and back.
        Vec2 lt = cam->world_to_screen({1 - half.x, half.y, 0});
        Vec2 rb = cam->world_to_screen({1 + half.x, -half.y, 0});
        EXPECT_NEAR(lt.x, c.safe_left_top.x, 0.01f);
        EXPECT_NEAR(lt.y, c.safe_left_top.y, 0.01f);
        EXPECT_NEAR(rb.x, c.safe_right_bottom.x, 0.01f);
        EXPECT_NEAR(rb.y, c.safe_right_bottom.y, 0.01f);
        Vec3 w = cam->screen_to_world({c.screen.x, c.screen.y}, 10);
        EXPECT_NEAR(cam->world_to_screen(w).x, c.screen.x, 0.01f);
        EXPECT_NEAR(cam->screen_ray({c.screen.x, 0}).origin.x, w.x, 1e-4);
    }
    tw.backend.set_insets({});
}

TEST_F(WorldTest, DrawingOrderPutsCanvasesOnTheSameLineAsSprites) {
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "a", "components": [{"type": "Sprite", "collection": "sprites/test.json", "sprite": "square", "order": 5}]},
        {"name": "canvas", "components": [{"type": "Canvas", "order": 3}],
         "children": [{"name": "in", "components": [{"type": "Sprite", "collection": "sprites/test.json", "sprite": "circle", "order": 99}]}]},
        {"name": "b", "components": [{"type": "Sprite", "collection": "sprites/test.json", "sprite": "pressed", "order": 3}]},
        {"name": "off", "components": [{"type": "Sprite", "collection": "sprites/test.json", "enabled": false}]})j"));
    tw.start("s");
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& d : tw.world.draw_list())
            out.push_back(*d.image);
        return out;
    };
    // b (free, 3) under the canvas (3), both under a (5).
    EXPECT_EQ(names(), (std::vector<std::string>{"art/circle.svg", "art/circle.svg", "art/square.svg"}));
    auto items = tw.world.draw_list();
    EXPECT_NEAR(items[0].pixel_size.x, 1.2f * 72, 0.01); // "pressed" is 1.2 units at 72 px a unit
    tw.object("canvas").get<Canvas>()->order = 6;
    EXPECT_EQ(names().back(), "art/circle.svg");
    EXPECT_FALSE(tw.object("off").get<Sprite>()->drawn());
}

TEST_F(WorldTest, EnteringASceneHandsTheBackendItsHiddenPicturesAndTheOtherScenesOpenings) {
    // b opens with a square: its child's circle sprite is off and the other circle's object
    // inactive, so neither is in its opening frame.
    tw.add_scene("a", scene_with_camera(R"({"name": "A", "components": [{"type": "Sprite",
        "collection": "sprites/test.json", "sprite": "circle"}]})"));
    tw.add_scene("b", scene_with_camera(R"({"name": "B", "position": [2, 0, 0], "components": [
            {"type": "Sprite", "collection": "sprites/test.json", "sprite": "square"}],
          "children": [{"name": "Off", "components": [{"type": "Sprite", "enabled": false,
            "collection": "sprites/test.json", "sprite": "circle"}]}]},
        {"name": "Later", "active": false, "components": [{"type": "Sprite",
            "collection": "sprites/test.json", "sprite": "circle"}]})"));
    tw.world.prefetch_scene("a", true);
    tw.start("a");
    EXPECT_EQ(tw.backend.prefetched, (std::vector<std::string>{"soon art/circle.svg", "later art/square.svg",
                                                               "later art/circle.svg"}));
    // Entering b: first the other scene's opening, then every picture b holds, the sprite switched
    // off and the inactive object too.
    tw.backend.prefetched.clear();
    tw.start("b");
    EXPECT_EQ(tw.backend.prefetched,
              (std::vector<std::string>{"later art/circle.svg", "later art/square.svg",
                                        "later art/circle.svg", "later art/circle.svg"}));
    // After a resize the sizes are stale, and nothing is handed over.
    tw.backend.prefetched.clear();
    tw.backend.set_screen_size({800, 600});
    tw.world.prefetch_scene("b", true);
    EXPECT_TRUE(tw.backend.prefetched.empty());
}

TEST_F(WorldTest, ASceneBuiltForAGivenWindowIsMappedToItNotToTheBackends) {
    // Built away from the window (on a worker) for a 640x360 window with a 40-pixel top inset,
    // while the backend's is 1280x720: the opening is that window's, and handed over only while
    // the window is that size.
    const std::string data = scene_with_camera(R"({"name": "A", "components": [
        {"type": "Sprite", "collection": "sprites/test.json", "sprite": "circle"}]})");
    auto whole = tw.world.build_scene("a", Json::parse(data), "a.json", {1280, 720}, {});
    auto built = tw.world.build_scene("a", Json::parse(data), "a.json", {640, 360}, {0, 40, 0, 0});
    ASSERT_EQ(whole.opening.size(), 1u);
    ASSERT_EQ(built.opening.size(), 1u);
    // Its safe part is 640x320, centred 20 pixels below the window's middle.
    const DrawItem &big = whole.opening[0], &small = built.opening[0];
    EXPECT_NEAR(small.pixel_size.y, big.pixel_size.y * 320 / 720, 0.01);
    EXPECT_NEAR((small.corners[0].y + small.corners[2].y) / 2, 200, 0.01);
    EXPECT_NEAR((small.corners[0].x + small.corners[2].x) / 2, 320, 0.01);
    tw.world.add_scene(std::move(built));
    tw.world.prefetch_scene("a", true);
    EXPECT_TRUE(tw.backend.prefetched.empty());
    tw.backend.set_screen_size({640, 360});
    tw.world.prefetch_scene("a", true);
    EXPECT_EQ(tw.backend.prefetched, (std::vector<std::string>{"soon art/circle.svg"}));
}

TEST_F(WorldTest, MessageControlClicksOnlyWhenReleasedOverItself) {
    tw.add_scene("s", scene_with_camera(R"j(
        {"name": "ctl", "components": [{"type": "BoxCollider"}, {"type": "MessageControl", "target": "ctl", "argument": 3}]},
        {"name": "down", "position": [3, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "MessageControl", "target": "ctl", "on_down": true}]})j"));
    tw.start("s");
    // Scene data can't name a handler the target lacks, so set the names here.
    tw.object("ctl").get<MessageControl>()->message = "go";
    tw.object("down").get<MessageControl>()->message = "go";
    // "go" has no receiver, so each send shows as a message event plus one log line.
    Vec2 at = tw.screen_of(tw.object("ctl"));
    tw.mouse_down(at);
    tw.step();
    tw.mouse_move({1, 1});
    tw.mouse_up();
    tw.step();
    EXPECT_TRUE(tw.recorder.of("message").empty()); // released elsewhere: no click
    tw.mouse_down(at);
    tw.step();
    tw.mouse_up();
    tw.step();
    tw.mouse_down(tw.screen_of(tw.object("down")));
    tw.step();
    auto messages = tw.recorder.of("message");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].arg, std::optional<std::int32_t>(3));
    EXPECT_EQ(messages[1].arg, std::nullopt);
}

TEST_F(WorldTest, AfterAPauseHeldPointersAreLetGoAndTheNextPressCounts) {
    Vec2 right = start_boxes_in_place();
    tw.mouse_down(right);
    tw.touch_down(100, tw.screen_of(tw.object("front")));
    tw.step();
    // Away from the game, both are lifted; whoever runs the frames drops those releases.
    tw.world.pause();
    tw.world.resume();
    log.clear();
    tw.step();
    EXPECT_EQ(log, (std::vector<std::string>{"right:up -1", "front:up 0"}));
    log.clear();
    tw.mouse_down(right);
    tw.step();
    EXPECT_EQ(log, (std::vector<std::string>{"right:down -1"}));
}

TEST_F(WorldTest, PauseStopsTheSoundsOnceAndResumeLetsThemOn) {
    tw.add_scene("room", scene_with_camera(""));
    tw.start("room");
    auto lifecycle_lines = [&] {
        return std::count_if(tw.world.log_lines().begin(), tw.world.log_lines().end(),
                             [](const std::string& l) { return l.starts_with("lifecycle:"); });
    };
    tw.world.resume(); // not paused: nothing to do
    EXPECT_EQ(lifecycle_lines(), 0);
    tw.world.pause();
    tw.world.pause();
    EXPECT_TRUE(tw.world.paused());
    EXPECT_TRUE(tw.backend.all_paused);
    EXPECT_EQ(lifecycle_lines(), 1);
    tw.world.resume();
    EXPECT_FALSE(tw.world.paused());
    EXPECT_FALSE(tw.backend.all_paused);
    EXPECT_EQ(lifecycle_lines(), 2);
}

TEST_F(WorldTest, TooManyFingersAreSaidOnceInTheLog) {
    tw.add_scene("room", scene_with_camera(""));
    tw.start("room");
    auto overflow_lines = [&] {
        return std::count_if(tw.world.log_lines().begin(), tw.world.log_lines().end(),
                             [](const std::string& l) { return l.find("fingers down at once") != l.npos; });
    };
    for (int frame = 0; frame < 3; ++frame) {
        for (std::int64_t f = 0; f < 40; ++f)
            tw.touch_down(frame * 100 + f, {10, 10});
        tw.step();
    }
    EXPECT_EQ(overflow_lines(), 1);
}
