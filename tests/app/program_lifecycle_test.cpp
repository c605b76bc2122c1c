// The program's lifecycle on SDL's offscreen and dummy drivers: a pause stops both clocks, the
// system's background events pause and resume, and a still menu is not drawn again.
#include "app/program.h"
#include "app/script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using K = engine::InputEvent::Kind;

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

// The browser's start, spread over frames: the first scene is built, then the renderer opens, each
// in a frame of its own, drawing nothing; the first frame's pictures are made into textures over
// the next frames, so that frame makes none; and the scenes after the first are built after it, two
// frames each (its file read in one, built in the next). A bad one found then stops the program
// with the same words a bad scene at start has.
TEST(ProgramStart, ASpreadStartBuildsTheOtherScenesAFrameEach) {
    const std::filesystem::path assets = std::filesystem::temp_directory_path() / "dollroom-spread-start";
    std::filesystem::remove_all(assets);
    std::filesystem::copy(DOLLROOM_TEST_DATA, assets, std::filesystem::copy_options::recursive);
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a bad last scene" : "good scenes");
        if (broken) std::ofstream(assets / "scenes/buttons.json") << "{\"objects\": [{\"name\": 3}]}";
        app::Options options;
        options.headless = true;
        options.assets = assets.string();
        options.spread_start = true;
        std::string error;
        auto program = app::Program::start(options, error);
        ASSERT_TRUE(program) << error;
        engine::World& world = program->world();
        EXPECT_TRUE(world.scene_names().empty());
        EXPECT_TRUE(program->starting());
        ASSERT_TRUE(program->frame()); // the first scene
        EXPECT_EQ(world.scene_names(), (std::vector<std::string>{"app_smoke"}));
        ASSERT_TRUE(program->frame()); // the renderer
        EXPECT_EQ(program->backend().textures_kept(), 0u);
        // The first frame's two pictures (on the workers here; a few a frame in the browser).
        auto start = std::chrono::steady_clock::now();
        while (program->starting() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            ASSERT_TRUE(program->frame());
            EXPECT_EQ(program->frames_drawn(), 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(program->starting());
        EXPECT_EQ(program->start_progress(), 0.9);
        EXPECT_EQ(program->backend().textures_kept(), 2u);
        EXPECT_EQ(world.scene_names(), (std::vector<std::string>{"app_smoke"}));
        ASSERT_TRUE(program->frame()); // the first frame, then "tweens" read
        EXPECT_EQ(program->frames_drawn(), 1u);
        EXPECT_EQ(program->backend().textures_kept(), 2u) << "the first frame made pictures of its own";
        EXPECT_EQ(world.scene_names(), (std::vector<std::string>{"app_smoke"}));
        ASSERT_TRUE(program->frame()); // "tweens" built
        EXPECT_EQ(world.scene_names(), (std::vector<std::string>{"app_smoke", "tweens"}));
        ASSERT_TRUE(program->frame());        // "buttons" read
        EXPECT_EQ(program->frame(), !broken); // and built
        if (broken) {
            EXPECT_NE(program->failure().find("scenes/buttons.json"), std::string::npos)
                << program->failure();
            EXPECT_FALSE(program->frame());
        } else {
            EXPECT_EQ(world.scene_names(), (std::vector<std::string>{"app_smoke", "tweens", "buttons"}));
            EXPECT_TRUE(program->failure().empty());
        }
    }
    std::filesystem::remove_all(assets);
}

// Upright, the start-up scene's first frame shows the prompt to turn the device, which its opening
// as built does not: that frame waits for those pictures too, made in the frames after it (the
// start goes back to its pictures step once), and is shown with every picture it draws.
TEST(ProgramStart, ASpreadStartsFirstFrameWaitsForPicturesItsOpeningDidNotShow) {
    app::Options options;
    options.headless = true;
    options.assets = DOLLROOM_ASSETS;
    options.scene = "startup";
    options.width = 400;
    options.height = 800;
    options.spread_start = true;
    std::string error;
    auto program = app::Program::start(options, error);
    ASSERT_TRUE(program) << error;
    int back_to_pictures = 0;
    bool was_starting = true;
    auto start = std::chrono::steady_clock::now();
    while (program->frames_drawn() == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        ASSERT_TRUE(program->frame());
        if (!was_starting && program->starting()) ++back_to_pictures;
        was_starting = program->starting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(program->frames_drawn(), 1u);
    EXPECT_EQ(back_to_pictures, 1);
    EXPECT_FALSE(program->starting());
    EXPECT_EQ(program->start_progress(), 1.0);
    EXPECT_EQ(program->backend().textures_kept(), 4u) << "the background and the prompt's three pictures";
}

// The main menu at rest draws nothing and the loop sleeps (a handful of turns in a second of real
// time, not sixty); a tap there is drawn at once. Run as the desktop runs it, through the program's
// own loop, on the game's own scene.
TEST(ProgramStill, AStillMainMenuDrawsNoFrameUntilATap) {
    app::Options options;
    options.headless = true;
    options.assets = DOLLROOM_ASSETS;
    options.scene = "main";
    std::string error;
    auto program = app::Program::start(options, error);
    ASSERT_TRUE(program) << error;
    using clock = std::chrono::steady_clock;
    auto seconds_since = [](clock::time_point t) {
        return std::chrono::duration<double>(clock::now() - t).count();
    };
    // Its opening comes to rest: the music starts, the other scenes' pictures are made ahead and
    // turned into textures, and then nothing is due.
    auto start = clock::now();
    do
        ASSERT_TRUE(program->tick(0.25));
    while (program->world().idle_for() < 1 && seconds_since(start) < 30);
    ASSERT_EQ(program->world().scene_name(), "main");
    const std::uint64_t still = program->frames_drawn();
    int turns = 0;
    for (auto rest = clock::now(); seconds_since(rest) < 1; ++turns)
        ASSERT_TRUE(program->tick(1 - seconds_since(rest)));
    EXPECT_EQ(program->frames_drawn(), still) << "a still menu was drawn again";
    EXPECT_LE(turns, 5) << "the loop ran frames while nothing was due";

    engine::Object* play = app::find_object(program->world(), "Play");
    ASSERT_TRUE(play);
    auto at = app::screen_point(program->world(), *play);
    ASSERT_TRUE(at);
    // The pointer gets there first, as a real mouse would. A press on Play asks for the doll
    // selection, which the next frame opens and draws, with no sleep between.
    for (K kind : {K::mouse_move, K::mouse_down}) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = *at;
        program->backend().inject(e);
    }
    ASSERT_TRUE(program->tick(1));
    EXPECT_EQ(program->world().idle_for(), 0) << "the loop would sleep through the press";
    ASSERT_TRUE(program->tick(1));
    EXPECT_EQ(program->world().scene_name(), "doll selection");
    EXPECT_EQ(program->frames_drawn(), still + 1) << "the press was not drawn";
}
