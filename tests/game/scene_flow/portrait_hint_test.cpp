// The turn-the-device hint: upright windows get it over every scene, sideways ones never, and
// while it shows, a touch is answered by its pop and reaches nothing under it.
#include "flow_fixture.h"

#include "engine/camera.h"
#include "engine/object.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

using flow_test::Flow;

namespace {

struct Shape {
    engine::Vec2 size;
    bool hint;
};
const Shape shapes[] = {{{1280, 720}, false}, {{1024, 768}, false}, {{2560, 1080}, false},
                        {{720, 1280}, true},  {{768, 1024}, true},  {{1080, 2340}, true}};

} // namespace

TEST_F(Flow, TurnHintShowsOverEverySceneExactlyWhileTheWindowIsUpright) {
    for (const char* name : {"startup", "main", "doll selection", "playing scene"})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(shape.size.x)) + "x" +
                         std::to_string(int(shape.size.y)));
            SetUp();
            t->backend.set_screen_size(shape.size);
            go(name);
            t->step();
            EXPECT_EQ(at("Turn Hint/Picture").active_self(), shape.hint);
        }
}

TEST_F(Flow, UprightTouchesPopAndReachNothingUntilTheDeviceTurnsBack) {
    t->backend.set_screen_size({720, 1280});
    go("main");
    t->run_for(1);
    std::size_t before = t->recorder.texts("sound").size();
    click("Play");
    t->step(3);
    EXPECT_EQ(scene(), "main");
    std::vector<std::string> sounds = t->recorder.texts("sound");
    ASSERT_EQ(sounds.size(), before + 1);
    EXPECT_EQ(sounds.back(), "sounds/pop.wav");

    t->backend.set_screen_size({1280, 720});
    t->step();
    EXPECT_FALSE(at("Turn Hint/Picture").active_self());
    click("Play");
    t->step(3);
    EXPECT_EQ(scene(), "doll selection");
}

TEST_F(Flow, TheHintFillsTheScreenWhateverItsShape) {
    // Its backdrop covers the whole view, and the turning device fills most of the view's width
    // (turned sideways, it is as wide as it was tall) and stays inside its height.
    for (const char* name : {"startup", "main", "doll selection", "playing scene"})
        for (const Shape& shape : shapes) {
            if (!shape.hint) continue;
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(shape.size.x)) + "x" +
                         std::to_string(int(shape.size.y)));
            SetUp();
            t->backend.set_screen_size(shape.size);
            go(name);
            t->step(2);
            const engine::Vec2 half = t->world.main_camera()->half_extent();
            const engine::Vec3 backdrop = at("Turn Hint/Picture/Dim").local_scale();
            EXPECT_GE(backdrop.x, 2 * half.x);
            EXPECT_GE(backdrop.y, 2 * half.y);
            const auto* device = at("Turn Hint/Picture/Turn/Device").get<engine::Sprite>()->frame();
            const engine::Vec3 size = at("Turn Hint/Picture/Turn/Device")
                                          .world_matrix()
                                          .vector({device->size.x, device->size.y, 0});
            EXPECT_GE(std::abs(size.y), 0.7f * 2 * half.x) << "turned, the device fills the width";
            EXPECT_LE(std::abs(size.y), 0.9f * 2 * half.y);
        }
}

TEST(TurnHintPicture, TheLittleRoomIsTheRightWayUpOnceTheDeviceIsTurned) {
    // The device turns a quarter clockwise (rotateTo -90): what lies along its right side then
    // lies at the bottom. Its screen's floor (the peach band) must lie there, as a band along the
    // whole height of the upright screen.
    std::ifstream in(std::string(DOLLROOM_ASSETS) + "/art/common/turn_device.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::regex floor(
        R"re(<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"[^>]*fill="#ffd0a3")re");
    std::smatch m;
    const std::string svg = text.str();
    ASSERT_TRUE(std::regex_search(svg, m, floor)) << "the floor band of the little room";
    const float x = std::stof(m[1]), w = std::stof(m[3]), h = std::stof(m[4]);
    EXPECT_GT(x, 120) << "on the right half of the 240-wide picture";
    EXPECT_GT(h, 2 * w) << "a band along the screen's height";
}
