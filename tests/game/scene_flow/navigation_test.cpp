/*
 * Checks the frame timing of the controls that move between scenes, and the overlay that covers
 * the playing scene for its first two seconds. Arrivals are read back from the recorder as frame
 * numbers. A test that uses a control in the playing scene must first run past the overlay, which
 * takes the press until then.
 */
#include "flow_fixture.h"

using flow_test::Flow;

TEST_F(Flow, NavigationControlsActOnThePressAfterTheirWait) {
    // At 60 fps a wait of 0.01 s ends one frame after the press and 0.02 s two frames after; the
    // scene is in place one frame after that.
    struct Case {
        const char* from;
        const char* control;
        const char* to;
        std::uint64_t frames;
    } cases[] = {{"doll selection", "Back", "main", 2},
                 {"playing scene", "Back", "doll selection", 2},
                 {"playing scene", "Home", "main", 2},
                 {"playing scene", "Reset", "playing scene", 3}};
    for (auto c : cases) {
        SetUp();
        go(c.from);
        t->run_for(2.1);
        std::uint64_t pressed = world().frame_count() + 1;
        press(c.control);
        auto sounds = t->recorder.of("sound");
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back().text, "sounds/click.wav") << c.control;
        EXPECT_EQ(sounds.back().frame, pressed) << c.control;
        t->mouse_move({5, 5}); // sliding off does not cancel
        t->step(3);
        // For Reset the list already holds the start made by go, so only the last entry tells
        // whether the reload came on time.
        auto arrived = scene_frames(c.to);
        ASSERT_FALSE(arrived.empty()) << c.from << " / " << c.control;
        EXPECT_EQ(arrived.back(), pressed + c.frames) << c.from << " / " << c.control;
        release();
    }
}

TEST_F(Flow, LoadingOverlayCoversThePlayingSceneForTwoSeconds) {
    go("playing scene");
    auto& overlay = at("Loading Screen/Loading");
    press("Back"); // the overlay takes the press
    t->run_for(1);
    release();
    EXPECT_EQ(scene(), "playing scene");
    // The margin keeps a frame whose summed time lands just under 2 from counting as still
    // covered.
    while (world().time() < 2 - 1e-9) {
        EXPECT_TRUE(overlay.active_self()) << "at " << world().time();
        t->step();
    }
    EXPECT_FALSE(overlay.active_self()) << "at " << world().time();
}

TEST_F(Flow, LeavingBeforeTheOverlayEndsTakesItAlong) {
    go("playing scene");
    t->run_for(1);
    world().load_scene("main");
    // Runs past 2 s, when the overlay would have ended, so a leftover step that failed would show
    // in the log.
    t->run_for(3);
    EXPECT_EQ(scene(), "main");
    EXPECT_TRUE(world().log_lines().empty()) << world().log_lines().front();
}
