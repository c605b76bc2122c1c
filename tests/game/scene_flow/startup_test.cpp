/*
 * Checks the start-up animation, in which three dots light in turn while a separate three-second
 * wait leads to the main scene. The tests run either the real startup scene or a small one from
 * dots_scene, where the step time and a missing dot can be chosen. drawn_dot reduces the sprites
 * to one name per frame, which is compared with the expected sequence.
 */
#include "flow_fixture.h"

using flow_test::Flow;
using test_support::scene_with_camera;

namespace {

const char* const dots[] = {"dot", "dot (1)", "dot (2)"};

// The one dot drawn now ("" for none); fails the test if more than one is.
std::string drawn_dot(Flow& f) {
    std::string drawn;
    int count = 0;
    for (auto* name : dots)
        if (f.at(name).get<engine::Sprite>()->drawn()) {
            drawn = name;
            ++count;
        }
    EXPECT_LE(count, 1) << "at " << f.world().time() << " s";
    return drawn;
}

// Three hidden dots and the dots component, as in the start-up scene, minus `without`.
std::string dots_scene(float speedd, const std::string& without = "") {
    std::string objects;
    for (auto* name : dots) {
        // Each dot's text ends with a comma, so any of them can be left out: the Loading Dots
        // object always closes the list.
        if (name == without) continue;
        objects +=
            std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Sprite", "enabled": false,
            "collection": "sprites/startup.json", "sprite": "dot"}]}, )";
    }
    return scene_with_camera(objects +
                             R"({"name": "Loading Dots", "components": [{"type": "loading_dot", "speedd": )" +
                             std::to_string(speedd) + "}]}");
}

} // namespace

TEST_F(Flow, DotsLightOneAfterAnotherThenMainArrivesAtThreeSeconds) {
    go("startup"); // frame 0, time 0; speedd is 0.25 in the data
    // With steps of 0.25 s, a cycle of blank and three dots takes 1 s. The sample at 1.55 s comes
    // just after the change at 1.5 s, the third step of the second cycle, so "dot (1)" shows.
    struct Sample {
        double time;
        const char* dot;
    } samples[] = {{0.1, ""},  {0.3, "dot"}, {0.55, "dot (1)"}, {0.8, "dot (2)"},
                   {1.05, ""}, {1.3, "dot"}, {1.55, "dot (1)"}, {1.8, "dot (2)"},
                   {2.05, ""}, {2.3, "dot"}, {2.8, "dot (2)"},  {2.95, "dot (2)"}};
    for (auto s : samples) {
        while (world().time() < s.time) {
            t->step();
            // The result is unused; the call checks in each frame that no two dots are drawn
            // together.
            drawn_dot(*this);
        }
        EXPECT_EQ(drawn_dot(*this), s.dot) << "at " << s.time << " s";
    }
    t->run_for(0.5);
    // Requested by the frame at 3.0 s (frame 180), in place on the next.
    EXPECT_EQ(scene_frames("main"), (std::vector<std::uint64_t>{181}));
    EXPECT_EQ(scene(), "main");
    t->run_for(2);
    EXPECT_TRUE(world().log_lines().empty()) << world().log_lines().front();
}

TEST_F(Flow, DotsAtSpeedZeroAdvanceOneStepPerFrameAndMainStillWaitsThreeSeconds) {
    t->add_scene("dots", dots_scene(0));
    go("dots");
    std::vector<std::string> seen{drawn_dot(*this)};
    for (int i = 0; i < 8; ++i) {
        t->step();
        seen.push_back(drawn_dot(*this));
    }
    // Nine readings, the first before any step, cover two cycles of four and the blank that starts
    // a third.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "dot", "dot (1)", "dot (2)", "", "dot", "dot (1)",
                                              "dot (2)", ""}));
    t->run_for(3);
    EXPECT_EQ(scene_frames("main"), (std::vector<std::uint64_t>{181}));
}

TEST_F(Flow, AMissingDotStopsTheCycleButNotTheMoveToMain) {
    t->add_scene("dots", dots_scene(0.25f, "dot (1)"));
    go("dots");
    t->run_for(0.6); // past the step that needs "dot (1)"
    EXPECT_FALSE(at("dot").get<engine::Sprite>()->drawn()) << "the step before the failing one stays done";
    t->run_for(2);
    EXPECT_FALSE(at("dot").get<engine::Sprite>()->drawn()) << "the cycle is over";
    // A cycle still running would meet the missing dot again at 1.5 s and 2.5 s, so a single line
    // shows that it ended.
    ASSERT_EQ(world().log_lines().size(), 1u);
    EXPECT_NE(world().log_lines()[0].find("dot (1)"), std::string::npos) << world().log_lines()[0];
    t->run_for(0.5);
    EXPECT_EQ(scene(), "main");
}
