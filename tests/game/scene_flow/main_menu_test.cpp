/*
 * Drives the main menu with pointer events and checks the scene changes, sounds, log lines, opened
 * addresses and active controls that follow. Tests begin with main already loaded, and the table
 * tests set up a new world for each case. Outcomes are read from the recorder, the backend and the
 * objects themselves. The last test projects world rectangles through the camera to compare
 * buttons and title in window pixels.
 */
#include "flow_fixture.h"

#include "engine/camera.h"
#include "game/platform/settings.h"

using flow_test::Flow;

namespace {

struct Menu : Flow {
    void SetUp() override {
        Flow::SetUp();
        go("main");
    }
    // Keeps the last matching voice, so after a second visit to main the later entry counts. The
    // reference points into the current world's backend, which SetUp replaces, so fetch it anew
    // instead of storing it.
    const engine::NullBackend::Voice& music() {
        const engine::NullBackend::Voice* last = nullptr;
        for (auto& v : t->backend.voices)
            if (v.clip == "sounds/music.ogg") last = &v;
        EXPECT_NE(last, nullptr);
        return *last;
    }
    bool music_playing() { return !music().paused && !music().stopped; }
    bool on(const std::string& path) { return at(path).active_self(); }
    // Holds the parents' button down for `seconds`, then lets go.
    void hold_parents(double seconds) {
        // mouse_down runs no frame itself: the first frame of run_for sees the press, and release
        // adds one more after the span.
        t->mouse_down(t->screen_of(at("Parents")));
        t->run_for(seconds);
        release();
    }
    std::size_t count(const std::string& clip) {
        std::size_t n = 0;
        for (auto& s : t->recorder.texts("sound"))
            n += s == clip;
        return n;
    }
};

} // namespace

TEST_F(Menu, PlaySoundsInThePressFrameAndLeavesOnTheNext) {
    t->run_for(0.5);
    std::uint64_t pressed = world().frame_count() + 1;
    press("Play");
    auto sounds = t->recorder.of("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().text, "sounds/pop.wav");
    EXPECT_EQ(sounds.back().frame, pressed);
    EXPECT_EQ(scene(), "main");
    t->step();
    EXPECT_EQ(scene_frames("doll selection"), (std::vector<std::uint64_t>{pressed + 1}));
    // Runs well past 0.8 s, so a greeting that outlived the menu would be heard.
    t->run_for(1);
    EXPECT_EQ(count("sounds/chime.wav"), 0u) << "left before 0.8 s: play_button_move never plays";
}

TEST_F(Menu, GreetingPlaysOnceAfterPointEightSeconds) {
    // 0.8 s is frame 48 at 60 fps, and 0.77 s stops short of it. The 2 s that follow would catch a
    // second chime.
    t->run_for(0.77);
    EXPECT_EQ(count("sounds/chime.wav"), 0u);
    t->run_for(2);
    auto chimes = t->recorder.of("sound");
    std::erase_if(chimes, [](auto& e) { return e.text != "sounds/chime.wav"; });
    ASSERT_EQ(chimes.size(), 1u);
    EXPECT_GE(chimes[0].time, 0.8 - 1e-9);
    EXPECT_LT(chimes[0].time, 0.8 + 1.0 / 60);
}

TEST_F(Menu, MusicSwitchShowsOneControlAndMatchesTheMusicEvenWhenRepeated) {
    ASSERT_TRUE(music_playing());
    click("Music On");
    EXPECT_FALSE(on("Music On"));
    EXPECT_TRUE(on("Music Off"));
    EXPECT_FALSE(music_playing());
    // Sent straight to the object because the control that turns the music off is now hidden. A
    // plain toggle would start the music again here.
    at("Play").send("sound_off");
    EXPECT_FALSE(on("Music On"));
    EXPECT_TRUE(on("Music Off"));
    EXPECT_FALSE(music_playing());

    click("Music Off");
    at("Play").send("sound_on");
    EXPECT_TRUE(on("Music On"));
    EXPECT_FALSE(on("Music Off"));
    EXPECT_TRUE(music_playing());
    EXPECT_EQ(world().log_lines(), (std::vector<std::string>{"sound off hogya hy", "sound off hogya hy",
                                                             "sound on hogya hy", "sound on hogya hy"}));
}

TEST_F(Menu, MusicSwitchIsNotRememberedAcrossVisits) {
    click("Music On");
    ASSERT_FALSE(music_playing());
    press("Play");
    t->step();
    release();
    ASSERT_EQ(scene(), "doll selection");
    press("Back");
    t->run_for(0.1);
    ASSERT_EQ(scene(), "main");
    EXPECT_TRUE(on("Music On"));
    EXPECT_FALSE(on("Music Off"));
    EXPECT_TRUE(music_playing());
}

TEST_F(Menu, ParentsPanelOpensOnlyAfterAFullHold) {
    struct Case {
        const char* what;
        double hold;
        bool slide_off;
        bool opens;
    } cases[] = {
        {"short hold", 2.9, false, false}, {"full hold", 3.05, false, true}, {"slid off", 3.5, true, false}};
    for (auto c : cases) {
        SetUp();
        t->mouse_down(t->screen_of(at("Parents")));
        // The cases share this first second, so the rest is hold - 1: the short hold runs 1 + 1.9
        // s. The slid-off case totals 3.5 s, longer than the full hold, and must still stay
        // closed.
        t->run_for(1);
        EXPECT_TRUE(on("Parents/Hold Ring")) << c.what;
        if (c.slide_off) t->mouse_move({5, 5});
        t->run_for(c.hold - 1);
        // Checked before and after the release: a full hold opens the panel while the button is
        // still down, and letting go neither opens nor closes it.
        EXPECT_EQ(on("Parents Panel"), c.opens) << c.what;
        release();
        EXPECT_EQ(on("Parents Panel"), c.opens) << c.what;
        EXPECT_FALSE(on("Parents/Hold Ring")) << c.what;
    }
}

TEST_F(Menu, ParentsHoldCountsRealTimeWhenFramesAreSlow) {
    // Frames of a quarter second, each of which the game clock caps at a tenth.
    for (int frames : {11, 13}) {
        SetUp();
        t->mouse_down(t->screen_of(at("Parents")));
        // One extra frame sees the press, then each adds 0.25 s of real time: 11 give 2.75 s and
        // stay closed, 13 give 3.25 s and open. On the game clock 13 frames are only 1.3 s.
        for (int i = 0; i <= frames; ++i)
            t->world.frame(0.1, 0.25);
        EXPECT_EQ(on("Parents Panel"), frames * 0.25 >= 3) << frames << " slow frames";
        release();
    }
}

TEST_F(Menu, LinksKeepTheirStepOrderAndOpenEveryTimeEvenWhenTheAddressFails) {
    hold_parents(3.1);
    ASSERT_TRUE(on("Parents Panel"));
    std::string rate = game::settings::rate_us_url, more = game::settings::more_game_url,
                privacy = game::settings::privacy_policy_url;
    struct Case {
        const char* control;
        std::vector<std::string> steps;
    } cases[] = {
        {"Parents Panel/Rate Us", {"url " + rate, "log rate us", "sound sounds/click.wav"}},
        {"Parents Panel/More Games", {"url " + more, "sound sounds/click.wav", "log more game"}},
        {"Parents Panel/Privacy Policy", {"sound sounds/click.wav", "log privacy button", "url " + privacy}},
    };
    // The second true shows that a failed address does not disable the controls afterwards.
    for (bool opens : {true, false, true}) {
        t->backend.set_url_result(opens);
        for (auto& c : cases) {
            std::size_t from = t->recorder.events.size();
            click(c.control);
            EXPECT_EQ(steps_since(from), c.steps) << c.control << (opens ? "" : ", address fails");
        }
    }
    // Three rounds of three controls; the failed attempts are recorded too.
    EXPECT_EQ(t->backend.urls.size(), 9u);
    EXPECT_EQ(scene(), "main");
}

TEST_F(Menu, OpenPanelShieldsPlayAndClosesWithItsControl) {
    hold_parents(3.1);
    press("Play"); // under the panel
    t->step();
    EXPECT_EQ(scene(), "main");
    release();
    click("Parents Panel/Close");
    EXPECT_FALSE(on("Parents Panel"));
    press("Play");
    t->step();
    EXPECT_EQ(scene(), "doll selection");
}

namespace {

struct PixelRect {
    float left, top, right, bottom;
};

// Where a world rectangle (centre, size) lands in the window.
PixelRect on_screen(const engine::Camera& camera, engine::Vec3 centre, engine::Vec2 size) {
    // World y grows upward and window y downward, so the top-left corner adds half the height:
    // centre (0, 0) and size (2, 1) give world corners (-1, 0.5) and (1, -0.5).
    engine::Vec2 a = camera.world_to_screen({centre.x - size.x / 2, centre.y + size.y / 2, centre.z});
    engine::Vec2 b = camera.world_to_screen({centre.x + size.x / 2, centre.y - size.y / 2, centre.z});
    return {a.x, a.y, b.x, b.y};
}

} // namespace

// The music and parents' buttons stand clear of the title and inside the window, at 16:9, 4:3,
// 21:9 and upright.
TEST_F(Menu, CornerButtonsClearTheTitleAtEveryShape) {
    for (engine::Vec2 size : {engine::Vec2{1280, 720}, {1024, 768}, {2560, 1080}, {720, 1280}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // The base SetUp, because Menu's would load main before the window size is set.
        Flow::SetUp();
        t->backend.set_screen_size(size);
        go("main");
        auto& camera = *at("Main Camera").get<engine::Camera>();
        auto& title = at("Title");
        PixelRect r = on_screen(camera, title.world_position(), title.get<engine::Sprite>()->frame()->size);
        for (const char* name : {"Music On", "Music Off", "Parents"}) {
            auto& button = at(name);
            auto* box = button.get<engine::BoxCollider>();
            PixelRect b =
                on_screen(camera, button.world_position() + box->center, {box->size.x, box->size.y});
            // Strict comparisons let edges touch: a button ending at x = 300 does not overlap a
            // title starting at 300.
            bool overlap = b.left < r.right && r.left < b.right && b.top < r.bottom && r.top < b.bottom;
            EXPECT_FALSE(overlap) << name << " covers the title";
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= size.x && b.bottom <= size.y)
                << name << " reaches out of the window";
        }
    }
}
