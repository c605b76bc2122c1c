// The turn-the-device hint: upright windows get it over every scene, sideways ones never, and
// while it shows, a touch is answered by its pop and reaches nothing under it.
#include "flow_fixture.h"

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
