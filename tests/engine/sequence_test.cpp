/*
 * Checks when coroutine sequences resume, how nested ones hand control back and what ends them
 * early. Steps records each point a sequence reaches together with the frame count, and the
 * fixture gives it a fresh world with a started scene. A started sequence runs at once up to its
 * first wait, so its first marks carry frame 0, and later ones appear as the test steps the world.
 * The scheduler's alive count then shows whether anything was left behind.
 */
#include "../support/test_world.h"

#include "engine/sequence.h"

#include <gtest/gtest.h>

using namespace engine;
using test_support::scene_with_camera;
using test_support::TestWorld;

namespace {

struct Steps : Component {
    static void describe(ComponentInfo<Steps>&) {}
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    void mark(const std::string& s) { seen.emplace_back(s, world().frame_count()); }
    Sequence inner(double s) {
        mark("inner start");
        co_await wait(GameSeconds{s});
        mark("inner end");
    }
    int finished = 0;
    // Never waits, so it finishes within the frame in which it is awaited.
    Sequence instant() {
        ++finished;
        co_return;
    }
    Sequence many(int n) {
        for (int i = 0; i < n; ++i)
            co_await instant();
        mark("many end");
    }
    Sequence outer(double s) {
        mark("outer start");
        co_await inner(s);
        mark("outer after inner");
        co_await next_frame();
        mark("outer end");
    }
};

struct SequenceTest : ::testing::Test {
    // Held by pointer so that SetUp can be called again inside a test to replace the whole world.
    std::unique_ptr<TestWorld> world;
    Steps* steps = nullptr;
    void SetUp() override {
        world = std::make_unique<TestWorld>();
        world->registry.add<Steps>("Steps");
        world->add_scene("s", scene_with_camera(R"({"name": "o", "components": [{"type": "Steps"}]})"));
        world->start("s", 0.25);
        steps = world->object("o").get<Steps>();
    }
};

} // namespace

TEST_F(SequenceTest, WaitsEndOnLaterFramesAndNestedSequencesResumeTheirCaller) {
    // With steps of 0.25 s, a wait of 0.6 s ends on frame 3: 0.5 s have passed by frame 2 and 0.75
    // s by frame 3. Zero and negative waits still take one frame.
    struct Case {
        double wait;
        std::uint64_t inner_end_frame;
    } cases[] = {{0, 1}, {-1, 1}, {0.25, 1}, {0.5, 2}, {0.6, 3}};
    for (auto c : cases) {
        // A new world for every row puts the frame count back to 0 and empties seen. It also
        // renews steps, which pointed into the old world.
        SetUp();
        steps->start(steps->outer(c.wait));
        world->step(4, 0.25);
        using P = std::pair<std::string, std::uint64_t>;
        EXPECT_EQ(steps->seen, (std::vector<P>{{"outer start", 0},
                                               {"inner start", 0},
                                               {"inner end", c.inner_end_frame},
                                               {"outer after inner", c.inner_end_frame},
                                               {"outer end", c.inner_end_frame + 1}}))
            << "wait " << c.wait;
    }
}

TEST_F(SequenceTest, SequenceDiesWithItsObjectButNotWithItsComponent) {
    steps->start(steps->outer(0.5));
    steps->set_enabled(false);
    world->step(4, 0.25);
    // All five marks are there although the component was disabled before the first step.
    EXPECT_EQ(steps->seen.size(), 5u);

    steps->seen.clear();
    steps->start(steps->outer(0.5));
    world->object("o").set_active(false);
    world->object("o").set_active(true);
    world->step(4, 0.25);
    // Going inactive for a moment is enough, with no frame in between: only the two marks made by
    // start remain. The alive count of 0 covers the outer sequence and the inner one it awaited.
    EXPECT_EQ(steps->seen.size(), 2u);
    EXPECT_EQ(world->world.scheduler().alive(), 0u);
}

TEST_F(SequenceTest, SceneChangeEndsEverySequence) {
    steps->start(steps->outer(10));
    // Loading the scene that is already running counts as a change too.
    world->world.load_scene("s");
    world->step();
    EXPECT_EQ(world->world.scheduler().alive(), 0u);
}

TEST_F(SequenceTest, RealTimeWaitsCountRealTimeWhenGameTimeIsHeldBack) {
    struct Waiter : Component {
        static void describe(ComponentInfo<Waiter>&) {}
        bool game_done = false, real_done = false;
        Sequence on_game() {
            co_await wait(GameSeconds{1});
            game_done = true;
        }
        Sequence on_real() {
            co_await wait(RealSeconds{1});
            real_done = true;
        }
    };
    world->registry.add<Waiter>("Waiter");
    Waiter& w = world->object("o").add<Waiter>();
    w.start(w.on_game());
    w.start(w.on_real());
    world->world.frame(0.1, 1.5); // a stall: the game steps 0.1 s, the real clock 1.5 s
    EXPECT_TRUE(w.real_done);
    EXPECT_FALSE(w.game_done);
    // The clocks agreed before the stall, so they now differ by 1.5 - 0.1 = 1.4 s.
    EXPECT_NEAR(world->world.real_time() - world->world.time(), 1.4, 1e-9);
}

// Going into and out of awaited sequences never nests the stack: a long run of them in one frame
// (which would overflow it if every hop were a call) finishes, in order.
TEST_F(SequenceTest, ManyAwaitedSequencesInOneFrameKeepTheStackFlat) {
    steps->start(steps->many(200000));
    // No step was needed: start returns only when the sequence waits or ends, and this one never
    // waits for a frame.
    EXPECT_EQ(steps->finished, 200000);
    using P = std::pair<std::string, std::uint64_t>;
    EXPECT_EQ(steps->seen, (std::vector<P>{{"many end", 0}}));
    EXPECT_EQ(world->world.scheduler().alive(), 0u);
}
