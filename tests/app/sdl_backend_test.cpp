// The SDL backend on SDL's offscreen video and dummy audio drivers: scripted events come back as
// the input they were made from, voices survive channel reuse, frames reach a PNG, a drawn picture
// answers where it is drawn, a missing sound device is one line; the program's lifecycle pause on
// the same drivers.
#include "../support/test_world.h"

#include "app/program.h"
#include "engine/sdl/alpha_masks.h"
#include "engine/sdl/sdl_backend.h"
#include "game/platform/registration.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using engine::InputEvent;
using K = engine::InputEvent::Kind;

namespace {

struct SdlBackendTest : ::testing::Test {
    std::vector<std::string> log;
    std::unique_ptr<engine::SdlBackend> backend;
    void SetUp() override {
        engine::SdlOptions o;
        o.headless = true;
        o.width = 800;
        o.height = 600;
        o.assets = DOLLROOM_TEST_DATA;
        backend = std::make_unique<engine::SdlBackend>(o);
        backend->set_log([this](const std::string& l) { log.push_back(l); });
    }
    std::vector<InputEvent> poll() {
        std::vector<InputEvent> out;
        bool quit = false;
        backend->poll(out, quit);
        EXPECT_FALSE(quit);
        return out;
    }
};

// A picture drawn upright as a square of `side` window pixels with its top left at `at`.
engine::DrawItem square_item(const std::string& image, engine::Vec2 at, float side) {
    engine::DrawItem item;
    item.image = &image;
    item.corners[0] = at;
    item.corners[1] = {at.x + side, at.y};
    item.corners[2] = {at.x + side, at.y + side};
    item.corners[3] = {at.x, at.y + side};
    item.pixel_size = {side, side};
    return item;
}

} // namespace

TEST_F(SdlBackendTest, InjectedEventsComeBackAsTheInputTheyWereMadeFrom) {
    EXPECT_FLOAT_EQ(backend->screen_size().x, 800);
    EXPECT_FLOAT_EQ(backend->screen_size().y, 600);
    const InputEvent sent[] = {
        {K::mouse_move, 0, {10, 20}},
        {K::mouse_down, 0, {10, 20}},
        {K::mouse_up, 0, {799, 0}},
        {K::finger_down, 3, {400, 300}},
        {K::finger_move, 3, {0.5f, 599}},
        {K::finger_up, 3, {123.25f, 456.75f}},
        // Finger ids are the platform's 64-bit numbers, also through the cancel event.
        {K::finger_cancel, 0x123456789ab, {}},
    };
    for (const auto& e : sent)
        backend->inject(e);
    auto got = poll();
    ASSERT_EQ(got.size(), std::size(sent));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, sent[i].kind) << i;
        EXPECT_EQ(got[i].finger, sent[i].finger) << i;
        EXPECT_NEAR(got[i].position.x, sent[i].position.x, 0.01) << i;
        EXPECT_NEAR(got[i].position.y, sent[i].position.y, 0.01) << i;
    }
    EXPECT_TRUE(poll().empty());
}

TEST_F(SdlBackendTest, AVoiceIdNeverControlsTheNextSoundOnItsChannel) {
    if (!backend->audio_open()) GTEST_SKIP() << "no audio on this machine";
    engine::AudioClip a{"sounds/a.wav"}, b{"sounds/b.wav"};
    int first = backend->start(a, true, 1);
    ASSERT_NE(first, 0);
    EXPECT_TRUE(backend->playing(first));
    backend->stop(first);
    EXPECT_FALSE(backend->playing(first));
    int second = backend->start(b, true, 0.5f); // likely on the freed channel
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first);
    backend->stop(first);
    backend->pause(first);
    EXPECT_TRUE(backend->playing(second));
    // More looping sounds than the first channels: none is dropped.
    std::vector<int> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(backend->start(a, true, 1));
    for (int v : many)
        EXPECT_TRUE(backend->playing(v));
    // A clip that does not load is one log line and no voice, not a crash.
    engine::AudioClip missing{"sounds/none.wav"};
    EXPECT_EQ(backend->start(missing, false, 1), 0);
    EXPECT_EQ(backend->start(missing, false, 1), 0);
    EXPECT_EQ(log.size(), 1u);
}

// The music is streamed (decoded as it plays) on a voice of its own that plays, stops and resumes
// like any other; a second streamed clip while it plays is decoded whole instead of taking it over.
TEST_F(SdlBackendTest, MusicIsStreamedOnAVoiceOfItsOwn) {
    if (!backend->audio_open()) GTEST_SKIP() << "no audio on this machine";
    engine::AudioClip music{"../../assets/sounds/music.ogg"}, click{"sounds/a.wav"};
    int tune = backend->start(music, true, 0.6f);
    ASSERT_NE(tune, 0);
    EXPECT_TRUE(backend->playing(tune));
    EXPECT_TRUE(Mix_PlayingMusic()) << "the music was decoded whole";
    int again = backend->start(music, true, 1);
    ASSERT_NE(again, 0);
    EXPECT_NE(again, tune);
    EXPECT_TRUE(backend->playing(again));
    backend->stop(again);
    EXPECT_TRUE(backend->playing(tune));
    backend->pause_all();
    EXPECT_TRUE(Mix_PausedMusic());
    backend->resume_all();
    EXPECT_FALSE(Mix_PausedMusic());
    int tick = backend->start(click, true, 1);
    backend->stop(tune);
    EXPECT_FALSE(backend->playing(tune));
    EXPECT_TRUE(backend->playing(tick));
    int next = backend->start(music, false, 1); // the stream is free again
    EXPECT_TRUE(backend->playing(next));
    EXPECT_FALSE(backend->playing(tune)) << "a stale voice answers for the stream's next sound";
    EXPECT_TRUE(log.empty());
}

TEST_F(SdlBackendTest, FramesAreDrawnAndWrittenAsPng) {
    std::string square = "art/square.svg", gone = "art/gone.svg";
    engine::DrawItem item = square_item(square, {100, 100}, 200);
    engine::DrawItem broken = item;
    broken.image = &gone;
    backend->draw({item, broken});
    backend->draw({item, broken});
    EXPECT_EQ(log.size(), 1u) << "a missing image is reported once";

    auto file = std::filesystem::temp_directory_path() / "dollroom_sdl_backend_test.png";
    std::string error;
    ASSERT_TRUE(backend->screenshot(file.string(), error)) << error;
    std::ifstream png(file, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(file);
    EXPECT_FALSE(backend->screenshot("/nonexistent/dir/x.png", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SdlBackendTest, APictureDrawnOnceAnswersWhereItIsDrawn) {
    std::string circle = "art/circle.svg", never = "art/square.svg";
    engine::DrawItem item = square_item(circle, {100, 100}, 80);
    EXPECT_EQ(backend->opacity(circle, {0.5f, 0.5f}), engine::Opacity::unknown) << "not made yet";
    backend->draw({item});
    using O = engine::Opacity;
    struct Case {
        engine::Vec2 uv;
        O want;
    } cases[] = {{{0.5f, 0.5f}, O::opaque},
                 {{0.5f, 0.1f}, O::opaque},
                 {{0.03f, 0.03f}, O::clear},
                 {{0.97f, 0.97f}, O::clear},
                 {{1.5f, 0.5f}, O::clear}};
    for (const Case& c : cases)
        EXPECT_EQ(backend->opacity(circle, c.uv), c.want) << c.uv.x << " " << c.uv.y;
    EXPECT_EQ(backend->opacity(never, {0.5f, 0.5f}), O::unknown);
}

TEST(AlphaMask, CellsAreDrawnWhereThePictureIsWhateverItsPixelFormat) {
    // A 100 x 50 picture, opaque on its left half only, in the SVG pictures' format and in others
    // that pictures loaded as they are come in.
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, format);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        SDL_Rect left{0, 0, 50, 50};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        engine::AlphaMask m = engine::alpha_mask(s);
        SDL_FreeSurface(s);
        const bool has_alpha = format != SDL_PIXELFORMAT_RGB565;
        EXPECT_EQ(m.width, engine::alpha_mask_cells) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(m.height, engine::alpha_mask_cells / 2) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(m.at({0.25f, 0.5f}), engine::Opacity::opaque) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(m.at({0.75f, 0.5f}), has_alpha ? engine::Opacity::clear : engine::Opacity::opaque)
            << SDL_GetPixelFormatName(format) << ": a picture without alpha is drawn all over";
    }
    EXPECT_EQ(engine::alpha_mask(nullptr).at({0.5f, 0.5f}), engine::Opacity::unknown);
}

// A picture covers what is under it when it is opaque inside its outermost ring of pixels (where a
// size that is no whole number of pixels is cut); one clear pixel inside, and it covers nothing.
TEST(AlphaMask, OpaqueInsideItsOutermostRing) {
    struct Case {
        const char* what;
        SDL_Rect clear; // left at alpha 0 in an opaque 40 x 20 picture
        bool opaque;
    };
    const Case cases[] = {{"wholly opaque", {0, 0, 0, 0}, true},
                          {"its last row cut", {0, 19, 40, 1}, true},
                          {"its first column cut", {0, 0, 1, 20}, true},
                          {"a clear pixel inside", {20, 10, 1, 1}, false},
                          {"two rows cut", {0, 18, 40, 2}, false}};
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888})
        for (const Case& c : cases) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, format);
            ASSERT_NE(s, nullptr) << SDL_GetError();
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 220, 255));
            if (c.clear.w > 0) SDL_FillRect(s, &c.clear, SDL_MapRGBA(s->format, 90, 160, 220, 0));
            EXPECT_EQ(engine::opaque_inside(s), c.opaque) << c.what << ", " << SDL_GetPixelFormatName(format);
            SDL_FreeSurface(s);
        }
}

TEST_F(SdlBackendTest, HeadlessRunsRecordAddressesInsteadOfOpeningThem) {
    EXPECT_TRUE(backend->open_url("https://example.com/privacy"));
    EXPECT_FALSE(backend->open_url(""));
    EXPECT_EQ(backend->recorded_urls(), std::vector<std::string>{"https://example.com/privacy"});
}

TEST(SdlBackendSound, WithoutADeviceTheGamePlaysOnMutedAndSoundsAreStillRecorded) {
    engine::SdlOptions o;
    o.headless = true;
    o.assets = DOLLROOM_TEST_DATA;
    o.audio_driver = "no such driver";
    engine::SdlBackend backend(o);
    EXPECT_FALSE(backend.audio_open());

    engine::Registry registry;
    game::register_all(registry);
    engine::Assets assets(DOLLROOM_TEST_DATA);
    engine::World world(registry, backend, assets);
    world.set_log_to_stderr(false);
    test_support::Recorder recorder(world);
    world.add_sink(&recorder);
    backend.set_log([&world](const std::string& line) { world.log(line); });
    world.add_scene("chime", engine::Json::parse(R"({"objects": [{"name": "Chime", "components": [
        {"type": "AudioSource", "clip": "sounds/a.wav", "play_on_start": true}]}]})"),
                    "chime.json");
    world.load_scene("chime");
    world.frame(0);
    world.frame(0.1);

    EXPECT_EQ(recorder.texts("log"), std::vector<std::string>{"no sound device: playing without sound"});
    EXPECT_EQ(recorder.texts("sound"), std::vector<std::string>{"sounds/a.wav"});
}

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
