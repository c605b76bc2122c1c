/*
 * Checks how a press and release on a doll becomes one set flag out of five and one visible doll
 * in the playing scene. choose drives the pointer through the selection scene; doll_flags then
 * reads the stored choice and shown_dolls what the scene made of it. The flags outlive a scene
 * change, so repeated choices start from the previous one, while the fixture clears them before
 * each test.
 */
#include "flow_fixture.h"

using flow_test::doll_flags;
using flow_test::Flow;

namespace {

struct Dolls : Flow {
    // Presses and releases a doll, then runs until the playing scene is in place.
    void choose(int k) {
        go("doll selection");
        click("Dolls/Doll " + std::to_string(k));
        t->step(2);
        // A failed ASSERT returns from choose alone; the calling test goes on.
        ASSERT_EQ(scene(), "playing scene");
    }
    // k must be 1 to 5: only(4) sets index 3 and leaves the rest false.
    std::vector<bool> only(int k) {
        std::vector<bool> v(5, false);
        v[k - 1] = true;
        return v;
    }
};

} // namespace

TEST_F(Dolls, NoChoiceYetShowsNoDoll) {
    EXPECT_EQ(doll_flags(), std::vector<bool>(5, false));
    go("playing scene");
    EXPECT_TRUE(shown_dolls().empty());
}

TEST_F(Dolls, EveryChoiceLeavesExactlyOneFlagSetAndShowsOnlyThatDoll) {
    choose(4);
    EXPECT_EQ(doll_flags(), only(4));
    EXPECT_EQ(shown_dolls(), (std::vector<std::string>{"Doll 4"}));
    choose(2);
    EXPECT_EQ(doll_flags(), only(2));
    EXPECT_EQ(shown_dolls(), (std::vector<std::string>{"Doll 2"}));
    // Each class writes all five flags, whatever was set before.
    for (int k = 1; k <= 5; ++k) {
        choose(k);
        EXPECT_EQ(doll_flags(), only(k)) << "doll " << k;
        EXPECT_EQ(shown_dolls(), (std::vector<std::string>{"Doll " + std::to_string(k)}));
    }
}

TEST_F(Dolls, PressGrowsAndSoundsHeldDollWaitsReleaseAnywhereChooses) {
    go("doll selection");
    auto& doll = at("Dolls/Doll 3");
    ASSERT_FLOAT_EQ(doll.local_scale().x, 0.9f); // the data's scale
    std::uint64_t pressed = world().frame_count() + 1;
    press("Dolls/Doll 3");
    auto sounds = t->recorder.of("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].text, "sounds/select.wav");
    EXPECT_EQ(sounds[0].frame, pressed);

    t->mouse_move({5, 5}); // off the doll, and held for a while
    t->run_for(1);
    EXPECT_EQ(scene(), "doll selection");
    EXPECT_EQ(doll.local_scale(), (engine::Vec3{1.036452f, 1.036452f, 1.036452f}));

    std::uint64_t released = world().frame_count() + 1;
    release();
    // The release sets the scale to 1, not back to the 0.9 it started from.
    EXPECT_EQ(doll.local_scale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(t->recorder.of("sound").size(), 1u) << "no sound on the release";
    EXPECT_EQ(doll_flags(), std::vector<bool>(5, false)) << "flags wait for the delayed load";
    t->step(2);
    EXPECT_EQ(scene_frames("playing scene"), (std::vector<std::uint64_t>{released + 2}));
    EXPECT_EQ(doll_flags(), only(3));
}

TEST_F(Dolls, ResetShowsTheSameDollAgain) {
    choose(5);
    t->run_for(2.1); // the loading overlay is gone
    click("Reset");
    // Six frames at 60 fps, enough for Reset's wait and load. The two starts are the one from
    // choose and the one from Reset.
    t->run_for(0.1);
    EXPECT_EQ(scene_frames("playing scene").size(), 2u);
    EXPECT_EQ(shown_dolls(), (std::vector<std::string>{"Doll 5"}));
    EXPECT_EQ(doll_flags(), only(5));
}
