// The program's lifecycle on SDL's offscreen and dummy drivers: a pause stops both clocks, and the
// system's background events pause and resume.
#include "app/program.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The app lifecycle through the program: no game or real time passes between pause and resume,
// and frames asked for meanwhile do nothing.
std::unique_ptr<app::Program> headless_program() {
    app::Options options;
    options.headless = true;
    options.assets = DOLLROOM_TEST_DATA;
    std::string error;
    auto program = app::Program::start(options, error);
    EXPECT_TRUE(program) << error;
    return program;
}

} // namespace

TEST(ProgramLifecycle, APauseStopsBothClocksUntilTheResume) {
    auto program = headless_program();
    ASSERT_TRUE(program);
    engine::World& world = program->world();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(program->frame());
    program->pause();
    const double game = world.time(), real = world.real_time();
    const auto frames = world.frame_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(program->frame()); // paused: no frame
    EXPECT_EQ(world.frame_count(), frames);
    program->resume();
    ASSERT_TRUE(program->frame()); // the first frame back takes no time
    EXPECT_EQ(world.frame_count(), frames + 1);
    EXPECT_EQ(world.time(), game);
    EXPECT_EQ(world.real_time(), real);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(program->frame());
    EXPECT_GT(world.real_time(), real);
    EXPECT_LT(world.real_time() - real, 0.1); // the pause itself is not counted
}

// A phone's system sends the app to the background and back through SDL's events; while away the
// program runs no frames but still hears the event that brings it back.
TEST(ProgramLifecycle, TheSystemsBackgroundEventsPauseAndResume) {
    auto program = headless_program();
    ASSERT_TRUE(program);
    engine::World& world = program->world();
    ASSERT_TRUE(program->frame());
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_APP_WILLENTERBACKGROUND;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    ASSERT_TRUE(program->frame());
    EXPECT_TRUE(program->paused());
    const auto frames = world.frame_count();
    ASSERT_TRUE(program->frame());
    EXPECT_EQ(world.frame_count(), frames);
    ev.type = SDL_APP_DIDENTERFOREGROUND;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    ASSERT_TRUE(program->frame());
    EXPECT_FALSE(program->paused());
    EXPECT_EQ(world.frame_count(), frames + 1);
}
