// The SDL backend on SDL's offscreen video and dummy audio drivers: scripted events come back as
// the input they were made from, voices survive channel reuse, frames reach a PNG, a drawn picture
// answers where it is drawn, a missing sound device is one line.
#include "../../support/test_world.h"

#include "engine/sdl/alpha_masks.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_sound.h"
#include "game/platform/registration.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using engine::InputEvent;
using K = engine::InputEvent::Kind;

namespace {

// A headless backend's options: an 800x600 window onto the test data.
engine::SdlOptions test_options() {
    engine::SdlOptions o;
    o.headless = true;
    o.width = 800;
    o.height = 600;
    o.assets = DOLLROOM_TEST_DATA;
    return o;
}

struct SdlBackendTest : ::testing::Test {
    std::vector<std::string> log;
    std::unique_ptr<engine::SdlBackend> backend;
    void SetUp() override {
        engine::SdlOptions o = test_options();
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

// Polls until the pictures asked for are made and are textures (two turns of the loop at least).
void settle_pictures(engine::SdlBackend& backend) {
    std::vector<engine::InputEvent> events;
    bool quit = false;
    for (int polls = 0; (polls < 2 || backend.busy()) && polls < 10000; ++polls) {
        backend.poll(events, quit);
        SDL_Delay(1);
    }
}

// The item turned by `degrees` about its middle.
engine::DrawItem turned(engine::DrawItem item, float degrees) {
    const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    const engine::Vec2 mid{(item.corners[0].x + item.corners[2].x) / 2,
                           (item.corners[0].y + item.corners[2].y) / 2};
    for (engine::Vec2& p : item.corners)
        p = {mid.x + (p.x - mid.x) * c - (p.y - mid.y) * s, mid.y + (p.x - mid.x) * s + (p.y - mid.y) * c};
    return item;
}

engine::DrawItem faded(engine::DrawItem item, float alpha) {
    item.alpha = alpha;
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
    // The frame is read a band of rows at a time: each lands where it was drawn.
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr) << SDL_GetError();
    EXPECT_EQ(rgba->w, 800);
    EXPECT_EQ(rgba->h, 600);
    auto pink_at = [&](int y) { // the square's fill (#ff88bb), not the background (#fdecf2)
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + 200 * 4;
        return p[0] == 0xff && p[1] == 0x88 && p[2] == 0xbb;
    };
    for (int y : {0, 95, 310, 599})
        EXPECT_FALSE(pink_at(y)) << "row " << y;
    for (int y : {120, 200, 280})
        EXPECT_TRUE(pink_at(y)) << "row " << y;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    std::filesystem::remove(file);
    EXPECT_FALSE(backend->screenshot("/nonexistent/dir/x.png", error));
    EXPECT_FALSE(error.empty());
}

// Pictures held as textures stay within the budget: many large ones on screen at once are made
// smaller, ones drawn in turn push out the least recently drawn, and none is made larger than
// twice the window's longer side.
TEST(SdlBackendPictures, StayWithinTheBudget) {
    engine::SdlOptions o = test_options();
    o.picture_budget_bytes = 8u << 20;
    engine::SdlBackend backend(o);
    std::vector<std::string> log;
    backend.set_log([&](const std::string& l) { log.push_back(l); });
    std::string square = "art/square.svg";
    std::vector<engine::DrawItem> crowd; // forty pictures of about 1 to 4 MB each
    for (int i = 0; i < 40; ++i)
        crowd.push_back(square_item(square, {-200.0f + 10.0f * static_cast<float>(i), -200},
                                    500.0f + 25.0f * static_cast<float>(i)));
    for (int frame = 0; frame < 3; ++frame)
        backend.draw(crowd);
    EXPECT_LE(backend.picture_bytes(), o.picture_budget_bytes) << "forty large pictures on screen at once";
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("over the budget of 8 MB: they are made smaller"), std::string::npos) << log[0];
    for (const engine::DrawItem& item : crowd) {
        backend.draw({item});
        EXPECT_LE(backend.picture_bytes(), o.picture_budget_bytes) << "one picture after another";
    }
}

TEST_F(SdlBackendTest, NoPictureIsMadeLargerThanTwiceTheWindow) {
    std::string square = "art/square.svg";
    backend->draw({square_item(square, {-2000, -2000}, 5000)});
    EXPECT_LE(backend->picture_bytes(), std::size_t{1600} * 1600 * 4);
    EXPECT_GT(backend->picture_bytes(), 0u);
}

// When a scene is gone, its textures go with it after the next scene's first frame, but for what
// that frame draws and what was asked for ahead meanwhile.
TEST_F(SdlBackendTest, AGoneScenesTexturesAreLetGo) {
    // The circle at two sizes is two textures.
    const std::string a = "art/circle.svg", b = "art/square.svg";
    backend->draw({square_item(a, {10, 10}, 64), square_item(b, {100, 10}, 64)});
    ASSERT_EQ(backend->textures_kept(), 2u);
    backend->scene_changed();
    backend->prefetch({square_item(a, {10, 10}, 128)}, false);
    backend->draw({square_item(b, {100, 10}, 64)});
    EXPECT_EQ(backend->textures_kept(), 1u) << "the gone scene's picture is kept";
    backend->draw({square_item(b, {100, 10}, 64), square_item(a, {10, 10}, 128)});
    EXPECT_EQ(backend->textures_kept(), 2u);
    backend->draw({square_item(b, {100, 10}, 64), square_item(a, {10, 10}, 64)});
    EXPECT_EQ(backend->textures_kept(), 3u) << "textures went without a new scene";
    EXPECT_TRUE(log.empty());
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

// In a window nothing waits for a picture: a frame draws what is made and asks for the rest, which
// is made on the workers, turned into a texture a slice of rows a frame, and drawn from the frame
// after it is whole. A screenshot still shows every picture of the frame.
TEST(SdlBackendPictures, APictureNotMadeYetHoldsNoFrameAndShowsOnceMade) {
    engine::SdlOptions o = test_options();
    engine::SdlBackend backend(o);
    const std::string first = "art/circle.svg", large = "art/square.svg", later = "art/circle.svg";
    backend.draw({square_item(first, {0, 0}, 64)}); // the first frame waits for its pictures
    EXPECT_EQ(backend.opacity(first, {0.5f, 0.5f}), engine::Opacity::opaque);
    std::vector<engine::InputEvent> events;
    bool quit = false;
    backend.poll(events, quit);
    EXPECT_FALSE(backend.needs_redraw());

    // A picture of 1,100 rows: more than one slice of them.
    backend.draw({square_item(first, {0, 0}, 64), square_item(large, {-150, -250}, 1100)});
    EXPECT_EQ(backend.opacity(large, {0.5f, 0.5f}), engine::Opacity::unknown) << "the frame waited for it";
    EXPECT_FALSE(backend.needs_redraw());
    EXPECT_TRUE(backend.busy());
    for (int polls = 0; !backend.needs_redraw() && polls < 10000; ++polls) {
        backend.poll(events, quit);
        SDL_Delay(1);
    }
    ASSERT_TRUE(backend.needs_redraw()) << "the picture never came";
    EXPECT_EQ(backend.opacity(large, {0.5f, 0.5f}), engine::Opacity::opaque);
    backend.draw({square_item(first, {0, 0}, 64), square_item(large, {-150, -250}, 1100)});
    EXPECT_FALSE(backend.needs_redraw());
    EXPECT_FALSE(backend.busy());

    std::string shot = (std::filesystem::temp_directory_path() / "dollroom_not_yet_made.png").string();
    backend.draw({square_item(later, {300, 300}, 200)});
    std::string error;
    ASSERT_TRUE(backend.screenshot(shot, error)) << error;
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    const Uint8* middle = static_cast<const Uint8*>(rgba->pixels) + 400 * rgba->pitch + 400 * 4;
    EXPECT_FALSE(middle[0] == 253 && middle[1] == 236 && middle[2] == 242) << "the screenshot left it out";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    std::filesystem::remove(shot);
}

// Pictures asked for ahead of need are made only while those made and not yet drawn fit the
// budget of textures off screen; drawing them makes room for the next.
TEST(SdlBackendPictures, MakingAheadStaysWithinItsBudget) {
    engine::SdlOptions o = test_options();
    o.off_screen_budget_bytes = 3u << 20; // three pictures of 500 pixels a side
    engine::SdlBackend backend(o);
    const std::string square = "art/square.svg";
    backend.draw({square_item(square, {0, 0}, 32)});
    std::vector<engine::DrawItem> ahead;
    for (int i = 0; i < 8; ++i)
        ahead.push_back(square_item(square, {0, 0}, 420.0f + 40.0f * static_cast<float>(i)));
    backend.prefetch(ahead, false);
    auto settle = [&] { settle_pictures(backend); };
    settle();
    std::size_t made = backend.textures_kept() - 1;
    EXPECT_GE(made, 1u);
    EXPECT_LE(backend.picture_bytes(), o.off_screen_budget_bytes + 32 * 32 * 4);
    EXPECT_LT(made, ahead.size()) << "every picture asked for was made ahead";
    std::vector<engine::DrawItem> frame(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(made));
    backend.draw(frame);
    settle();
    EXPECT_GT(backend.textures_kept(), made + 1) << "drawing them made no room for the next";
}

// Textures no frame shows share one budget, made ahead or drawn before: those drawn before leave
// less room to make pictures ahead, and past it those made ahead go first (a guess), then the
// least recently drawn.
TEST(SdlBackendPictures, TexturesOffScreenShareOneBudget) {
    engine::SdlOptions o = test_options();
    o.wait_for_pictures = true;
    o.off_screen_budget_bytes = 7u << 19; // 3.5 MB
    engine::SdlBackend backend(o);
    const std::string square = "art/square.svg";
    const engine::DrawItem small = square_item(square, {0, 0}, 32);
    auto big = [&](float side) { return square_item(square, {0, 0}, side); };
    // About the bytes of the pictures made 480, 512, 544, 576 and 608 pixels a side (0.88 to 1.41
    // MB; the rasteriser may round a side up by a pixel), and which of them are kept.
    auto bytes = [](std::size_t side) { return side * side * 4; };
    auto kept = [&](std::size_t expected) {
        const std::size_t got = backend.picture_bytes();
        return got >= expected && got <= expected + expected / 100;
    };
    auto settle = [&] { settle_pictures(backend); };
    backend.draw({small});
    settle();
    const std::size_t small_bytes = backend.picture_bytes();
    backend.draw({small, big(480), big(500)});
    backend.draw({small});
    settle();
    EXPECT_TRUE(kept(small_bytes + bytes(480) + bytes(512)))
        << backend.picture_bytes() << " bytes: pictures drawn before went while they fit";

    backend.prefetch({big(530), big(570), big(600)}, false);
    settle();
    EXPECT_TRUE(kept(small_bytes + bytes(480) + bytes(512) + bytes(544)))
        << backend.picture_bytes()
        << " bytes: beside 1.88 MB drawn before, only the first (1.13 MB) fits ahead";

    backend.draw({small, big(570)});
    backend.draw({small});
    EXPECT_TRUE(kept(small_bytes + bytes(480) + bytes(512) + bytes(576)))
        << backend.picture_bytes() << " bytes: past the budget, the picture made ahead goes first";
    backend.draw({small, big(600)});
    backend.draw({small});
    EXPECT_TRUE(kept(small_bytes + bytes(576) + bytes(608)))
        << backend.picture_bytes() << " bytes: then those drawn longest ago";
}

// In a window the device is tried between frames, a driver at a time: sounds started before then
// wait for it, keep what was done to them meanwhile, and start when it opens; with no device they
// go quietly.
TEST(SdlBackendSound, SoundsStartedBeforeTheDeviceIsTriedStartWhenItOpens) {
    for (const char* driver : {"dummy", "no such driver"}) {
        SDL_Init(0);
        engine::SdlOptions o;
        o.assets = DOLLROOM_TEST_DATA;
        o.audio_driver = driver;
        engine::LogQueue log;
        std::vector<std::string> said;
        log.set([&](const std::string& l) { said.push_back(l); });
        {
            engine::SdlSound sound(o, log);
            engine::AudioClip a{"sounds/a.wav"}, b{"sounds/b.wav"}, c{"sounds/c.wav"};
            int looped = sound.start(a, true, 1), held = sound.start(b, true, 1),
                gone = sound.start(c, true, 1);
            EXPECT_FALSE(sound.tried()) << driver;
            for (int v : {looped, held, gone})
                EXPECT_TRUE(v != 0 && sound.playing(v)) << driver;
            sound.pause(held);
            sound.stop(gone);
            EXPECT_FALSE(sound.playing(gone)) << driver;
            sound.try_next_driver();
            ASSERT_TRUE(sound.tried()) << driver;
            bool open = std::string(driver) == "dummy";
            EXPECT_EQ(sound.open(), open) << driver;
            EXPECT_EQ(sound.playing(looped), open) << driver;
            EXPECT_EQ(sound.playing(held), open) << driver;
            EXPECT_FALSE(sound.playing(gone)) << driver;
            if (open) {
                EXPECT_EQ(Mix_Paused(-1), 1) << "the paused sound plays";
            }
            EXPECT_EQ(said, open ? std::vector<std::string>{}
                                 : std::vector<std::string>{"no sound device: playing without sound"});
        }
        SDL_Quit();
    }
}

// A frame kept and drawn again only where it changed looks as a frame drawn whole, to the last
// bit, after each change of a run: a picture swinging and fading over others, one put in and one
// taken out of the order, two trading places in it, one moving off the window's edge, and the
// frame drawn whole again after the renderer's targets were reset. Both ways of keeping it: in the
// window itself, whose EGL surface is asked to keep its frame after a present, and in a picture
// copied to the window, where the context is GLX's, which promises nothing after a present. In a
// window on the display's GL driver (DOLLROOM_TEST_WINDOW=1; ctest runs it on Xvfb as
// sdl.kept_frame_in_a_window, Mesa's driver keeping EGL frames): SDL's software renderer,
// headless, draws every frame whole.
TEST(SdlBackendFrames, AKeptFrameLooksAsOneDrawnWhole) {
    if (!std::getenv("DOLLROOM_TEST_WINDOW")) GTEST_SKIP() << "needs a window (sdl.kept_frame_in_a_window)";
    // The block is drawn to its very edges: a box a pixel short shows.
    const std::string square = "art/square.svg", circle = "art/circle.svg", block = "art/block.svg";
    using engine::DrawItem;
    const DrawItem wall = square_item(square, {-20, -20}, 900),
                   rug = faded(square_item(circle, {150, 300}, 320), 0.8f);
    const DrawItem lamp = square_item(circle, {330, 40}, 120), chair = square_item(square, {520, 260}, 150);
    const DrawItem front = faded(square_item(circle, {300, 120}, 200), 0.5f);
    const std::vector<std::vector<DrawItem>> frames = {
        {wall, rug, lamp, chair, front},
        {wall, rug, turned(lamp, 12), chair, front},                 // swings under what is in front
        {wall, rug, faded(turned(lamp, -7.5f), 0.6f), chair, front}, // and fades
        {wall, rug, turned(lamp, -7.5f), square_item(circle, {40, 40}, 90), chair, front}, // one put in
        {wall, rug, turned(lamp, 3), chair},                                               // two taken out
        {wall, chair, rug, turned(lamp, 3)},                                             // two trading places
        {wall, chair, square_item(block, {60.3f, 420.6f}, 50.2f), rug, turned(lamp, 3)}, // a part of a pixel
        {wall, chair, square_item(block, {61.7f, 419.4f}, 50.2f), rug, turned(lamp, 3)},
        {wall, chair, rug, square_item(circle, {740, 540}, 120)}, // off the window's edge
        {wall, chair, rug, square_item(circle, {740, 540}, 120)}, // nothing new
    };
    enum class Way { whole, kept_in_window, kept_in_picture };
    auto run = [&](Way way) {
        const bool compose = way != Way::whole;
        engine::SdlOptions o = test_options();
        o.headless = false;
        o.compose = compose;
        // SDL's X11 driver reads it as it makes the first context; the game's own preference
        // yields to it.
        if (way == Way::kept_in_picture)
            setenv("SDL_VIDEO_X11_FORCE_EGL", "0", 1);
        else
            unsetenv("SDL_VIDEO_X11_FORCE_EGL");
        engine::SdlBackend backend(o);
        backend.open_renderer();
        if (compose) {
            EXPECT_EQ(backend.window_keeps_frame(), way == Way::kept_in_window);
        }
        std::vector<std::vector<Uint32>> shots;
        auto file =
            std::filesystem::temp_directory_path() / ("dollroom_kept_frame_" + std::to_string(getpid()) +
                                                      "_" + std::to_string(static_cast<int>(way)) + ".png");
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A frame as the world runs one: the events first (a window's first ones ask for a
            // redraw of their own).
            if (compose && i + 1 == frames.size()) {
                SDL_Event reset{};
                reset.type = SDL_RENDER_TARGETS_RESET;
                SDL_PushEvent(&reset);
            }
            std::vector<InputEvent> events;
            bool quit = false;
            backend.poll(events, quit);
            if (compose && i + 1 == frames.size()) {
                EXPECT_TRUE(backend.needs_redraw()) << "after the renderer's targets were reset";
            }
            backend.draw(frames[i]);
            std::string error;
            EXPECT_TRUE(backend.screenshot(file.string(), error)) << error;
            SDL_Surface* png = IMG_Load(file.string().c_str());
            SDL_Surface* rgba = png ? SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            EXPECT_TRUE(rgba) << SDL_GetError();
            shots.emplace_back();
            if (rgba)
                for (int y = 0; y < rgba->h; ++y) {
                    const auto* row = reinterpret_cast<const Uint32*>(
                        static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch);
                    shots.back().insert(shots.back().end(), row, row + rgba->w);
                }
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(png);
        }
        std::filesystem::remove(file);
        return shots;
    };
    const auto whole = run(Way::whole);
    for (Way way : {Way::kept_in_window, Way::kept_in_picture}) {
        const char* how = way == Way::kept_in_window ? "kept in the window" : "kept in a picture";
        const auto kept = run(way);
        ASSERT_EQ(kept.size(), whole.size()) << how;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(kept[i].size(), whole[i].size()) << how << ", frame " << i;
            std::size_t differ = 0, first = 0;
            for (std::size_t p = 0; p < kept[i].size(); ++p)
                if (kept[i][p] != whole[i][p] && differ++ == 0) first = p;
            EXPECT_EQ(differ, 0u) << how << ", frame " << i << ": " << differ
                                  << " pixels differ, the first at (" << first % 800 << ", " << first / 800
                                  << ")";
        }
    }
    unsetenv("SDL_VIDEO_X11_FORCE_EGL");
    ASSERT_GT(whole.size(), 1u);
    EXPECT_NE(whole[0], whole[1]) << "the frames must differ, or the comparison shows nothing";
}
