// Tweens: curves, loop timing with delays, takeovers, turns, jumps, completions and endings.
#include "../support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

// Answers the completion message; can chain a move back from there.
struct Arrivals : Component {
    static void describe(ComponentInfo<Arrivals>& info) { info.handler("arrived", &Arrivals::arrived); }
    int count = 0;
    bool chain = false;
    void arrived() {
        ++count;
        if (!chain) return;
        // Cleared before the new request, so one setting of the flag chains one move. That move
        // names no completion of its own.
        chain = false;
        TweenSettings s;
        s.time = 1;
        world().tweens().move_to(object(), MoveTarget{.x = 0}, s);
    }
};

// started() and run() advance the tweens directly, without a world frame, so the tests can read
// positions at exact times. A request is followed by started() where its clock should begin at 0.
struct TweenTest : ::testing::Test {
    TestWorld tw;
    void SetUp() override {
        tw.registry.add<Arrivals>("Arrivals");
        tw.add_scene("s", scene_with_camera(R"j(
            {"name": "a", "components": [{"type": "Arrivals"}]},
            {"name": "b"},
            {"name": "parent", "position": [1, 0, 0], "rotation": [0, 0, 30], "children": [{"name": "kid"}]})j"));
        tw.start("s");
    }
    Tweens& tweens() { return tw.world.tweens(); }
    Object& a() { return tw.object("a"); }
    // The advance of the frame a request was made in: it starts there with no time gone.
    void started() { tweens().advance(0); }
    void run(double seconds, double dt = 0.25) {
        // run(1) makes four advances of 0.25 s. The small margin keeps a sum that rounding left
        // just short of the end from adding a fifth.
        for (double t = 0; t < seconds - 1e-9; t += dt)
            tweens().advance(dt);
    }
    static TweenSettings settings(double time, double delay = 0, std::string loop = "none",
                                  std::string ease = "linear") {
        TweenSettings s;
        s.time = time;
        s.delay = delay;
        s.loop = std::move(loop);
        s.ease = std::move(ease);
        return s;
    }
};

} // namespace

TEST(TweenCurves, MatchTheStandardFormulasAndAreFoundByName) {
    struct Case {
        const char* name;
        float t, want;
    } cases[] = {
        {"linear", 0, 0},
        {"linear", 0.3f, 0.3f},
        {"linear", 1, 1},
        {"easeInBack", 0, 0},
        {"easeInBack", 0.25f, -0.0641366f},
        {"easeInBack", 0.5f, -0.0876975f},
        {"easeInBack", 1, 1},
        {"easeInOutBack", 0, 0},
        {"easeInOutBack", 0.25f, -0.0996818f},
        {"easeInOutBack", 0.5f, 0.5f},
        {"easeInOutBack", 0.75f, 1.0996818f},
        {"easeInOutBack", 1, 1},
        {"easeOutBack", 0, 0},
        {"easeOutBack", 0.5f, 1.0876975f},
        {"easeOutBack", 1, 1},
    };
    for (auto c : cases) {
        auto curve = ease_by_name(c.name);
        ASSERT_TRUE(curve) << c.name;
        EXPECT_NEAR(ease(*curve, c.t), c.want, 1e-5f) << c.name << " at " << c.t;
    }
    // Names match only in their exact case, and a number is not taken as an index into the curves.
    EXPECT_FALSE(ease_by_name("EaseInBack"));
    EXPECT_FALSE(ease_by_name("2"));
    EXPECT_EQ(loop_by_name("pingPong"), LoopKind::pingPong);
    EXPECT_EQ(loop_by_name("loop"), LoopKind::loop);
    EXPECT_EQ(loop_by_name("none"), LoopKind::none);
    EXPECT_FALSE(loop_by_name("pingpong"));
}

TEST_F(TweenTest, DelayComesBeforeTheFirstRunAndBeforeEveryRepeat) {
    // Scale 1 -> 2 and x 0 -> 4, each run 1 s after a 0.5 s delay, sampled every 0.25 s.
    struct Sample {
        // The ping-pong waits until 0.5, grows until 1.5, holds 2 through the next delay until 2.0
        // and shrinks back until 3.0. The loop also holds its end value through the delay, then
        // jumps back to 0 at 2.0 as its second run begins.
        double at;
        float ping_pong_scale, loop_x;
    } samples[] = {
        {0.25, 1, 0},   {0.5, 1, 0}, {1.0, 1.5f, 2}, {1.5, 2, 4}, {1.75, 2, 4},   {2.0, 2, 0},
        {2.5, 1.5f, 2}, {3.0, 1, 4}, {3.25, 1, 4},   {3.5, 1, 0}, {4.0, 1.5f, 2},
    };
    tweens().scale_to(a(), {2, 2, 2}, settings(1, 0.5, "pingPong"));
    tweens().move_to(tw.object("b"), MoveTarget{.x = 4}, settings(1, 0.5, "loop"));
    started();
    double now = 0;
    for (auto s : samples) {
        // Only the time since the previous sample is run, so one pair of tweens goes through the
        // whole table.
        run(s.at - now);
        now = s.at;
        EXPECT_FLOAT_EQ(a().local_scale().y, s.ping_pong_scale) << "ping-pong at " << s.at;
        EXPECT_FLOAT_EQ(tw.object("b").local_position().x, s.loop_x) << "loop at " << s.at;
    }
    EXPECT_EQ(tweens().running(), 2u);
}

TEST_F(TweenTest, LeftoverTimeCarriesIntoTheNextRunSoLoopsDoNotDrift) {
    // Period 0.4 s (0.1 delay + 0.3 run); 1005 steps of 0.07 s = 70.35 s, 0.25 s into a run.
    tweens().move_to(a(), MoveTarget{.x = 3}, settings(0.3, 0.1, "loop"));
    started();
    for (int i = 0; i < 1005; ++i)
        tweens().advance(0.07);
    // 70.35 s is 175 whole periods (70 s) and 0.35 s more. Taking off the 0.1 s delay leaves 0.25
    // s of a 0.3 s run, so x is 3 * 0.25 / 0.3 = 2.5. Time lost at each repeat would add up and
    // miss this.
    EXPECT_NEAR(a().local_position().x, 2.5f, 1e-3f);
}

TEST_F(TweenTest, TimeZeroLandsAtTheNextAdvanceAfterItsDelay) {
    tweens().scale_to(a(), {1.036452f, 1.036452f, 1.036452f}, settings(0));
    // An advance by 0 is enough to land a tween that has neither time nor delay.
    started();
    EXPECT_FLOAT_EQ(a().local_scale().x, 1.036452f);
    EXPECT_EQ(tweens().running(), 0u);

    tweens().scale_to(a(), {1, 1, 1}, settings(0, 0.5));
    started();
    run(0.25);
    // Half the delay has passed, and the old scale must still stand.
    EXPECT_FLOAT_EQ(a().local_scale().x, 1.036452f);
    run(0.25);
    EXPECT_FLOAT_EQ(a().local_scale().x, 1);

    // A zero-length loop repeats once per advance instead of hanging.
    tweens().move_to(a(), MoveTarget{.x = 1}, settings(0, 0, "pingPong"));
    run(1);
    EXPECT_EQ(tweens().running(), 1u);
}

TEST_F(TweenTest, EqualRequestKeepsRunningAndADifferentOneTakesOverFromWhereTheObjectIs) {
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1));
    started();
    run(0.5);
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1)); // equal: its clock goes on
    run(0.5);
    EXPECT_FLOAT_EQ(a().local_position().x, 4);
    // Had the equal request started the clock again, the move would still be running here.
    EXPECT_EQ(tweens().running(), 0u);

    // A reversal midway starts from where the object is and ends at the new target.
    tweens().move_to(a(), MoveTarget{.x = 0}, settings(1));
    started();
    run(0.5);
    EXPECT_FLOAT_EQ(a().local_position().x, 2);
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1));
    started();
    run(0.5);
    // The takeover began at x = 2, so half of the way to 4 is 3. Starting from the old tween's
    // origin, 4, would have shown no movement.
    EXPECT_FLOAT_EQ(a().local_position().x, 3);
    EXPECT_EQ(tweens().running(), 1u);
    run(0.5);
    EXPECT_FLOAT_EQ(a().local_position().x, 4);

    // Any other setting differing is a takeover too: here only the delay.
    tweens().move_to(a(), MoveTarget{.x = 0}, settings(1));
    started();
    run(0.5);
    tweens().move_to(a(), MoveTarget{.x = 0}, settings(1, 0.5));
    started();
    run(0.5);
    // The takeover came at x = 2, and the new delay of 0.5 s holds the object there. The full
    // second of movement to 0 begins only now.
    EXPECT_FLOAT_EQ(a().local_position().x, 2);
    run(1);
    EXPECT_FLOAT_EQ(a().local_position().x, 0);
}

TEST_F(TweenTest, MovesOnOneAxisShareTheChannelAndOtherChannelsRunSideBySide) {
    a().set_local_position({0, 0, 5});
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1));
    tweens().scale_to(a(), {3, 3, 3}, settings(1));
    started();
    run(0.5);
    tweens().move_to(a(), MoveTarget{.y = 2}, settings(1)); // drops the x move where it is
    started();
    run(1);
    // Axes that a target leaves out keep their values: x stays at 2, where its move was dropped,
    // and z at 5. The scale tween was not disturbed by the takeover and reached 3.
    EXPECT_EQ(a().local_position(), (Vec3{2, 2, 5}));
    EXPECT_EQ(a().local_scale(), (Vec3{3, 3, 3}));
}

TEST_F(TweenTest, MoveInLocalSpaceIsWithinTheParentAndInWorldSpaceIsWorld) {
    // The parent stands at x = 1 and is turned by 30 degrees, so the two spaces disagree: local
    // (2, 0) lies at about (2.73, 1) in the world. A move in the wrong space would miss its
    // target.
    Object& kid = tw.object("parent/kid");
    TweenSettings local = settings(1);
    local.space = Space::local;
    tweens().move_to(kid, MoveTarget{.x = 2, .y = 0}, local);
    started();
    run(1);
    EXPECT_EQ(kid.local_position(), (Vec3{2, 0, 0}));

    tweens().move_to(kid, MoveTarget{.x = 2, .y = 0}, settings(1));
    started();
    run(1);
    EXPECT_NEAR(kid.world_position().x, 2, 1e-5f);
    EXPECT_NEAR(kid.world_position().y, 0, 1e-5f);
    EXPECT_NEAR(kid.world_position().z, 0, 1e-5f);
}

TEST_F(TweenTest, RotateToTakesTheShorterWayAndKeepsTheOtherAngles) {
    struct Case {
        // From 350 to 10 the plain difference is -340, and adding a full turn makes it 20, so
        // halfway is 360. From 0 to 270 the way is -90, with -45 halfway.
        float from, to, halfway;
    } cases[] = {{350, 10, 360}, {10, 350, 0}, {0, 270, -45}, {-170, 170, -180}, {90, 45, 67.5f}};
    for (auto c : cases) {
        a().set_rotation({10, 20, c.from});
        tweens().rotate_to(a(), c.to, settings(1));
        started();
        run(0.5);
        EXPECT_NEAR(a().rotation().z, c.halfway, 1e-4f) << c.from << " -> " << c.to;
        run(0.5);
        // The angle ends as the number that was asked for, so 350 -> 10 reads 10 and not 370.
        EXPECT_FLOAT_EQ(a().rotation().z, c.to) << c.from << " -> " << c.to;
        EXPECT_EQ(a().rotation().x, 10);
        EXPECT_EQ(a().rotation().y, 20);
    }
    // The angle is a world angle, even when the request asks for local space.
    Object& kid = tw.object("parent/kid");
    TweenSettings local = settings(1);
    local.space = Space::local;
    tweens().rotate_to(kid, 90, local);
    started();
    run(1);
    EXPECT_FLOAT_EQ(kid.world_rotation_z(), 90);
    // The parent's own 30 degrees are taken off: 90 - 30 = 60.
    EXPECT_FLOAT_EQ(kid.rotation().z, 60);
}

TEST_F(TweenTest, RotateByLastsTurnsTimes360OverTheSpeed) {
    struct Case {
        float turns, speed;
        // The sign of turns gives only the direction, so -2 turns at 180 degrees a second last 720
        // / 180 = 4 s.
        double duration;
    } cases[] = {{1, 90, 4}, {-2, 180, 4}, {0.5f, 360, 0.5}};
    for (auto c : cases) {
        a().set_rotation({0, 0, 10});
        // The time of 99 s has no effect here, as the duration comes from turns and speed.
        tweens().rotate_by(a(), c.turns, c.speed, settings(99));
        started();
        run(c.duration - 0.25);
        EXPECT_EQ(tweens().running(), 1u) << c.turns << " turns at " << c.speed;
        run(0.25);
        EXPECT_EQ(tweens().running(), 0u) << c.turns << " turns at " << c.speed;
        // The result is not wrapped into one turn: -2 turns from 10 end at -710.
        EXPECT_FLOAT_EQ(a().rotation().z, 10 + c.turns * 360);
    }
    // A looping turn follows on from where the last one ended, and halfway is half a turn on.
    a().set_rotation({0, 0, 0});
    tweens().rotate_by(a(), 1, 90, settings(0, 0, "loop"));
    started();
    run(6);
    // One turn takes 4 s, so 6 s is 2 s into the second. The angle reads 180 and not 540, because
    // each repeat starts again from the first angle.
    EXPECT_FLOAT_EQ(a().rotation().z, 180);

    // At speed 0 the turn would never end, so the request is refused with a log line and no tween
    // starts.
    tweens().rotate_by(tw.object("b"), 1, 0, settings(0));
    EXPECT_FALSE(tweens().moving(tw.object("b")));
    ASSERT_FALSE(tw.world.log_lines().empty());
    EXPECT_NE(tw.world.log_lines().back().find("speed above 0"), std::string::npos);
}

TEST_F(TweenTest, JumpRisesToItsHeightOncePerHopAndLandsExactlyOnItsTarget) {
    for (int hops : {1, 2}) {
        a().set_local_position({0, 0, 0});
        Vec3 target{2.3f, 1.1f, 0.7f};
        int landed = 0;
        tweens().jump_to(a(), target, 1.5f, hops, 0.5, [&] { ++landed; });
        started();
        float highest = 0;
        int peaks = 0;
        float last_rise = 0, before = 0;
        // 100 steps of 0.005 s make up the 0.5 s of the jump. landed is checked before each step,
        // so the callback may come only in the last one.
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(landed, 0);
            tweens().advance(0.005);
            // Height above the straight path from start to target.
            float rise = a().local_position().y - target.y * static_cast<float>(i + 1) / 100;
            // A peak is a middle sample higher than both its neighbours, which is why the last two
            // rises are kept.
            if (i > 0 && last_rise > before && last_rise > rise) ++peaks;
            before = last_rise;
            last_rise = rise;
            highest = std::max(highest, rise);
        }
        // Compared exactly, so the last step has to leave the target itself and not a blend that
        // is off by rounding.
        EXPECT_EQ(a().local_position(), target) << hops << " hops";
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(peaks, hops);
        EXPECT_NEAR(highest, 1.5f, 1e-3f);
        run(1);
        EXPECT_EQ(landed, 1);
    }
}

TEST_F(TweenTest, CompletionIsSentOnceAtTheEndAndNeverForLoopsOrEmptyNames) {
    auto* arrivals = a().get<Arrivals>();
    TweenSettings s = settings(1);
    s.on_complete = "arrived";
    tweens().move_to(tw.object("b"), MoveTarget{.x = 4},
                     s); // sent to the tweened object, which has no receiver
    // This must not reach the move requested above, which still reports to b. Two messages
    // therefore go out at the end, but only one arrives at a.
    s.on_complete_target = &a();
    tweens().scale_to(tw.object("b"), {2, 2, 2}, s);
    TweenSettings looping = settings(0.25, 0, "loop");
    looping.on_complete = "arrived";
    tweens().rotate_to(a(), 90, looping);
    started();
    run(0.75);
    // The looping turn has finished three runs of 0.25 s by now and has sent nothing.
    EXPECT_EQ(arrivals->count, 0);
    run(0.25);
    EXPECT_EQ(arrivals->count, 1);
    EXPECT_EQ(tw.recorder.texts("message"), (std::vector<std::string>{"arrived", "arrived"}));
    run(5);
    EXPECT_EQ(arrivals->count, 1);

    // A completion may start the next motion of the same object; it waits for the next advance.
    a().set_local_position({0, 0, 0});
    arrivals->chain = true;
    // With no target set, the message goes to the tweened object, here a itself.
    s.on_complete_target = nullptr;
    tweens().move_to(a(), MoveTarget{.x = 4}, s);
    started();
    run(1);
    // The chained move was requested inside the advance that ended this one and got none of its
    // time, so x still is 4. The next 0.5 s is half of its 1 s and brings x to 2.
    EXPECT_FLOAT_EQ(a().local_position().x, 4);
    tweens().advance(0.5);
    EXPECT_FLOAT_EQ(a().local_position().x, 2);
}

TEST_F(TweenTest, EndsQuietlyWhenItsObjectIsDestroyedAndKeepsRunningWhileItIsHidden) {
    TweenSettings s = settings(1);
    s.on_complete = "arrived";
    tweens().move_to(a(), MoveTarget{.x = 4}, s);
    tweens().move_to(tw.object("b"), MoveTarget{.x = 4}, settings(1));
    started();
    run(0.5);
    tw.world.destroy(a());
    tw.object("b").set_active(false);
    // Counted just before the tweens end, so the comparison below covers only lines logged from
    // here on.
    auto lines = tw.world.log_lines().size();
    run(1);
    EXPECT_EQ(tweens().running(), 0u);
    // The destroyed object had a handler for this message, but its tween ended without completing.
    EXPECT_TRUE(tw.recorder.texts("message").empty());
    EXPECT_EQ(tw.world.log_lines().size(), lines);
    EXPECT_FLOAT_EQ(tw.object("b").local_position().x, 4);
}

TEST_F(TweenTest, UnknownNamesLogOneLineAndTheRequestIsIgnored) {
    // A valid move is running first, so that an ignored request can be seen to leave it alone: it
    // still reaches 4 at the end.
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1));
    started();
    auto lines = tw.world.log_lines().size();
    tweens().move_to(a(), MoveTarget{.x = 0}, settings(1, 0, "none", "bounce"));
    tweens().move_to(a(), MoveTarget{.x = 0}, settings(1, 0, "yoyo"));
    ASSERT_EQ(tw.world.log_lines().size(), lines + 2);
    EXPECT_EQ(tw.world.log_lines()[lines], "tween on \"a\" ignored: unknown easing curve \"bounce\" (known: "
                                           "linear, easeInBack, easeInOutBack, easeOutBack)");
    EXPECT_EQ(tw.world.log_lines()[lines + 1],
              "tween on \"a\" ignored: unknown loop kind \"yoyo\" (known: none, loop, pingPong)");
    run(1);
    EXPECT_FLOAT_EQ(a().local_position().x, 4);
}

TEST_F(TweenTest, SceneChangeEndsEveryTween) {
    tweens().move_to(a(), MoveTarget{.x = 4}, settings(1, 0, "loop"));
    tweens().scale_to(tw.object("b"), {2, 2, 2}, settings(1));
    started();
    tw.start("s");
    EXPECT_EQ(tweens().running(), 0u);
    // The restarted scene has a new object named a. Its x must stay 0, which shows that no looping
    // move from the old scene carries over to it.
    tw.step(100);
    EXPECT_EQ(tw.object("a").local_position().x, 0);
}
