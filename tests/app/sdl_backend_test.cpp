// The SDL backend on SDL's offscreen video and dummy audio drivers: scripted events come back as
// the input they were made from, voices survive channel reuse, frames reach a PNG.
#include "engine/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST_F(SdlBackendTest, FramesAreDrawnAndWrittenAsPng) {
    std::string square = "art/square.svg", gone = "art/gone.svg";
    engine::DrawItem item;
    item.image = &square;
    item.corners[0] = {100, 100};
    item.corners[1] = {300, 100};
    item.corners[2] = {300, 300};
    item.corners[3] = {100, 300};
    item.pixel_size = {200, 200};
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

TEST_F(SdlBackendTest, HeadlessRunsRecordAddressesInsteadOfOpeningThem) {
    EXPECT_TRUE(backend->open_url("https://example.com/privacy"));
    EXPECT_FALSE(backend->open_url(""));
    EXPECT_EQ(backend->recorded_urls(), std::vector<std::string>{"https://example.com/privacy"});
}
