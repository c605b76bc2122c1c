// Pins the order of the phases of one frame (see the list in engine/world.h).
#include "../support/test_world.h"

#include "engine/sequence.h"

#include <gtest/gtest.h>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// note() uses this pointer without a null check, so it must be set before a scene with a Phases
// component starts and cleared only after the last frame.
std::vector<std::string>* journal = nullptr;

struct Phases : Component {
    static void describe(ComponentInfo<Phases>&) {}
    // The frame number is part of every entry, so the expected list pins the frame a phase falls
    // in as well as the order.
    void note(const std::string& s) { journal->push_back(s + " " + std::to_string(world().frame_count())); }
    void scene_start() override {
        note("scene_start");
        start(follow());
    }
    void setup() override { note("setup"); }
    void update() override { note("update"); }
    void pointer_down(const Pointer&) override { note("pointer"); }
    Sequence follow() {
        for (int i = 0; i < 2; ++i) {
            co_await next_frame();
            note("sequence");
            // Moving with a tween of no time: it lands when the tweens advance, after us.
            MoveTarget to;
            to.x = 4;
            TweenSettings s;
            world().tweens().move_to(object(), to, s);
            // Read straight after the request, so it shows that move_to itself changes nothing.
            // Only the first pass can tell, since x already is 4 on the second.
            note(object().local_position().x == 4 ? "moved already" : "not moved yet");
        }
    }
};

} // namespace

TEST(FrameTest, PhasesRunInOrder) {
    std::vector<std::string> log;
    journal = &log;
    TestWorld tw;
    tw.registry.add<Phases>("Phases");
    tw.add_scene("s", scene_with_camera(
                          R"j({"name": "p", "components": [{"type": "BoxCollider"}, {"type": "Phases"}]})j"));
    tw.start("s");
    tw.mouse_down(tw.screen_of(tw.object("p")));
    tw.step();
    journal = nullptr;
    std::vector<std::string> want{"scene_start 0", "setup 0",    "update 0",       "pointer 1",
                                  "update 1",      "sequence 1", "not moved yet 1"};
    // Later entries are left open. This check keeps begin() plus the seven expected entries inside
    // the log for the comparison below.
    ASSERT_GE(log.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(want.size())), want);
    EXPECT_EQ(tw.recorder.texts("scene"), std::vector<std::string>{"s"});
    EXPECT_EQ(tw.object("p").local_position().x, 4); // the tweens ran after the sequence
}
