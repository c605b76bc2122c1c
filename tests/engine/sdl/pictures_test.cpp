// Pictures for the SDL backend: sizes rounded to fine steps, large SVGs made in bands (side by side
// on workers, or in slices ahead of need) that come out as the whole picture would, and files that
// cannot be pictures, or would cost too much to make, reported, not crashed on.
#include "engine/sdl/picture_job.h"
#include "engine/sdl/pictures.h"
#include "engine/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

using engine::PictureKey;
using engine::PictureMaker;

TEST(Pictures, SvgSizesAreTheDrawnSizeRoundedUpToAboutSixPercent) {
    struct Case {
        const char* path;
        float pixels;
        int size;
    };
    const Case cases[] = {
        {"a.svg", 0.2f, 4},
        {"a.svg", 63, 64},
        {"a.svg", 83, 84},
        {"a.svg", 94, 96},
        {"a.svg", 97.4f, 100},
        {"a.svg", 300, 304},
        {"a.svg", 1728.0001f, 1728},
        {"a.svg", 1729, 1792},
        {"a.svg", 9000, 4096},
        {"A.SVG", 83, 84},
        {"a.png", 300, 0}, // drawn as the file is
        // Sizes no picture can have: the cap, or the smallest.
        {"a.svg", 1e12f, 4096},
        {"a.svg", std::numeric_limits<float>::infinity(), 4096},
        {"a.svg", -5, 4},
        {"a.svg", std::nanf(""), 4},
    };
    for (const auto& c : cases) {
        PictureKey k = engine::picture_key(c.path, c.pixels);
        EXPECT_EQ(k.size, c.size) << c.path << " at " << c.pixels;
        EXPECT_EQ(k.path, c.path);
    }
}

namespace {

struct Pixels {
    int w = 0, h = 0;
    std::vector<Uint32> p;
};

Pixels take(PictureMaker& maker, const PictureKey& key) {
    std::string error;
    SDL_Surface* s = maker.take(key, error);
    EXPECT_TRUE(s) << key.path << ": " << error;
    Pixels out;
    if (!s) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    out.w = rgba->w;
    out.h = rgba->h;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            out.p.push_back(static_cast<const Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x]);
    SDL_FreeSurface(rgba);
    return out;
}

int channel_difference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return most;
}

} // namespace

TEST(Pictures, ABandedPictureIsTheWholePicture) {
    // The menu's background: gradients, stripes and dots over the full width and height.
    const PictureKey key{"art/main/background.svg", 1728};
    auto whole = PictureMaker::make(DOLLROOM_ASSETS, 0);
    Pixels a = take(*whole, key);
    // Bands side by side on workers, and slices made ahead of need a few at a time.
    for (int workers : {5, 0}) {
        if (workers > 0 && PictureMaker::default_workers() == 0) continue; // a build without threads
        auto banded = PictureMaker::make(DOLLROOM_ASSETS, workers);
        if (workers == 0) {
            banded->request(key, true);
            for (int i = 0; i < 200; ++i)
                banded->work_ahead(0); // one slice each
        }
        Pixels b = take(*banded, key);
        ASSERT_EQ(b.w, 1728) << workers << " workers";
        ASSERT_EQ(b.h, 720);
        ASSERT_EQ(a.h, b.h);
        ASSERT_GE(a.w, b.w); // the whole one may have a column more, from the loader's rounding
        long long off = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                int d = channel_difference(a.p[static_cast<std::size_t>(y * a.w + x)],
                                           b.p[static_cast<std::size_t>(y * b.w + x)]);
                off += d > 2;
            }
        // A band out of place by even a fraction of a pixel changes every edge it crosses; what
        // is left are a few edge pixels shaded a little differently (about 200 of 1.2 million here
        // in 5 bands; thin slices have more seams).
        EXPECT_LT(off, b.w * b.h / 200) << workers << " workers: pixels that differ by more than rounding";
    }
}

TEST(Pictures, FilesThatAreNoPicturesOrTooCostlySayWhyAndWorkInFlightIsFreed) {
    auto dir = std::filesystem::temp_directory_path() /
               ("dollroom_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "broken.svg") << "<svg viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><rect";
    std::ofstream(dir / "not.png") << "no picture";
    // Parses to no size, which SDL_image answers with an error and a leak of its own.
    std::ofstream(dir / "sizeless.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";
    // A PNG whose header says 20000x20000 (1.6 GB decoded); nothing after the header is read.
    const unsigned char bomb[] = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                                  'R',  0,   0,   0x4e, 0x20, 0,    0,    0x4e, 0x20, 8, 6, 0,  0,   0};
    std::ofstream(dir / "bomb.png", std::ios::binary).write(reinterpret_cast<const char*>(bomb), sizeof bomb);
    {
        std::ofstream huge(dir / "huge.svg");
        huge << "<svg viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><!-- "
             << std::string(engine::max_svg_bytes, 'x') << " --></svg>";
        std::ofstream tangle(dir / "tangle.svg");
        tangle << "<svg viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><path d=\"M0 0";
        for (std::size_t i = 0; i < engine::max_svg_work / 4096 / 2; ++i)
            tangle << "L" << i % 10 << " " << (i * 7) % 10;
        tangle << "Z\"/></svg>";
        // Four numbers to the reader in each run of digits and points, under the limit as runs.
        std::ofstream dots(dir / "dots.svg");
        dots << "<svg viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><path d=\"M0 0";
        for (std::size_t i = 0; i < engine::max_svg_work / 4096 / 2; ++i)
            dots << "L.9.9.1.1";
        dots << "Z\" stroke=\"#000\"/></svg>";
    }
    // A few lines cut into dashes far finer than a pixel.
    std::ofstream(dir / "fine_dashes.svg")
        << "<svg viewBox=\"0 0 100 100\" width=\"100\" height=\"100\"><path d=\"M0 0L100 100L0 100L100 0\" "
           "stroke=\"#000\" style=\"stroke-dasharray: 0.0001 0.0001\"/></svg>";
    std::ifstream big(std::string(DOLLROOM_ASSETS) + "/art/main/background.svg");
    std::ofstream(dir / "big.svg") << big.rdbuf();
    struct Case {
        const char* path;
        int size;
        const char* why; // a part of the reason
    };
    const Case cases[] = {
        {"gone.svg", 64, "cannot read"},
        {"gone.png", 0, "cannot read"},
        {"not.png", 0, "it holds neither a PNG nor an SVG picture (it begins \"no pictu\")"},
        {"sizeless.svg", 64, ""},
        {"bomb.png", 0, "20000x20000 pixels, over the limit of 4096"},
        {"huge.svg", 64, "bytes, over the limit of 1048576"},
        {"tangle.svg", 4096, "numbers, too many for a picture 4096 pixels long (at most 3906)"},
        {"dots.svg", 4096, "the drawing holds 7821 numbers, too many for a picture 4096 pixels long"},
        {"fine_dashes.svg", 64, "its dash pattern of 0.0002 units would cut its paths into some"},
    };
    for (int workers : {0, 3}) {
        auto maker = PictureMaker::make(dir.string(), workers);
        for (const Case& c : cases) {
            std::string error;
            SDL_Surface* s = maker->take({c.path, c.size}, error);
            EXPECT_EQ(s, nullptr) << c.path;
            if (s) SDL_FreeSurface(s);
            EXPECT_FALSE(error.empty()) << c.path;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.path << ": " << error;
        }
        // Asked for and never taken, or forgotten while being made: nothing leaks.
        maker->request({"big.svg", 1024});
        maker->request({"big.svg", 2048}, true);
        maker->request({"broken.svg", 64});
        maker->forget();
        maker->request({"big.svg", 512});
        maker->request({"big.svg", 1536}, true);
        maker->work_ahead(0); // begun ahead of need, never finished
    }
    std::filesystem::remove_all(dir);
}

TEST(Pictures, TheRootTagIsReadOnlyWhenWhole) {
    struct Case {
        const char* text;
        bool found, has_view, has_size;
    };
    const Case cases[] = {
        {"<svg viewBox=\"0 0 4 2\" width=\"40\" height=\"20px\">", true, true, true},
        {"<?xml?><svgx/><svg\nwidth='4' height='2'/>", true, false, true},
        {"<svg viewBox=\"0 0 0 2\" width=\"1e999\" height=\"-2\">", true, false, false},
        {"<svg viewBox=\"0 0 4 2\" width=\"40\"", false, false, false},
        {"<svg width=40>", false, false, false},
        {"<svg", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        engine::SvgRoot root;
        EXPECT_EQ(engine::parse_svg_root(c.text, root), c.found) << c.text;
        if (!c.found) continue;
        EXPECT_EQ(root.has_view, c.has_view) << c.text;
        EXPECT_EQ(root.has_size, c.has_size) << c.text;
    }
}

TEST(Pictures, AnItemFarLargerThanTheWindowIsDrawnAsItsVisiblePart) {
    auto dir = std::filesystem::temp_directory_path() /
               ("dollroom_far_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    engine::SdlOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 200;
    o.assets = DOLLROOM_TEST_DATA;
    engine::SdlBackend backend(o);
    std::string square = "art/square.svg";
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        float x0, y0, x1, y1; // corners of the drawn square
        Uint32 centre;        // the window's middle pixel, RGBA bytes
    };
    const Case cases[] = {
        // The square's pink fill; the renderer would ask for a buffer of the whole square.
        {"two million pixels wide", -1e6f, -1e6f, 1e6f + 320, 1e6f + 200, 0xffbb88ffu},
        {"off the window", 1e7f, 1e7f, 1e8f, 1e8f, 0xfff2ecfdu},
        {"at no number", nan, 0, 320, nan, 0xfff2ecfdu}, // the background only
    };
    for (const Case& c : cases) {
        engine::DrawItem item;
        item.image = &square;
        item.corners[0] = {c.x0, c.y0};
        item.corners[1] = {c.x1, c.y0};
        item.corners[2] = {c.x1, c.y1};
        item.corners[3] = {c.x0, c.y1};
        item.pixel_size = {c.x1 - c.x0, c.y1 - c.y0};
        backend.draw({item});
        std::string error;
        ASSERT_TRUE(backend.screenshot((dir / "shot.png").string(), error)) << error;
        auto reader = PictureMaker::make(dir.string(), 0);
        Pixels shot = take(*reader, {"shot.png", 0});
        ASSERT_EQ(shot.w, 320) << c.what;
        EXPECT_EQ(shot.p[static_cast<std::size_t>(100 * shot.w + 160)], c.centre) << c.what;
    }
    std::filesystem::remove_all(dir);
}

namespace {

// Stands in for the browser's image decoder: records what it is handed and answers as told.
struct FakeOffload : engine::PictureOffload {
    enum class Answer { pending, picture, failure };
    std::map<std::string, Answer>& answers;
    std::vector<std::string>& seen; // "start PATH", "fetch PATH" and "cancel PATH", in order
    FakeOffload(std::map<std::string, Answer>& a, std::vector<std::string>& s) : answers(a), seen(s) {}
    bool start(engine::PictureJob& job) override {
        seen.push_back("start " + job.key.path);
        return true;
    }
    State state(engine::PictureJob& job) override {
        Answer a = answers[job.key.path];
        return a == Answer::pending ? State::making : a == Answer::picture ? State::ready : State::failed;
    }
    bool fetch(engine::PictureJob& job) override {
        seen.push_back("fetch " + job.key.path);
        job.surface = SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(job.surface, nullptr, 0x12345678);
        return true;
    }
    void cancel(engine::PictureJob& job) override { seen.push_back("cancel " + job.key.path); }
};

} // namespace

TEST(Pictures, PicturesHandedToTheBrowserComeBackOrAreMadeHere) {
    using Answer = FakeOffload::Answer;
    std::map<std::string, Answer> answers;
    std::vector<std::string> seen;
    auto maker = engine::make_inline_maker(DOLLROOM_ASSETS, std::make_unique<FakeOffload>(answers, seen));
    const std::string back = "art/main/background.svg", fails = "art/items/floor_texture/meadow.svg",
                      early = "art/items/room_texture/hearts.svg";
    for (const std::string& path : {back, fails, early})
        maker->request({path, 640}, true);
    maker->work_ahead(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"start " + back, "start " + fails, "start " + early}));
    // Wanted before it is back: cancelled over there and made here.
    Pixels e = take(*maker, {early, 640});
    EXPECT_EQ(seen.back(), "cancel " + early);
    answers[back] = Answer::picture;
    answers[fails] = Answer::failure;
    maker->work_ahead(1); // the one back waits there until taken; the failed one is made here
    EXPECT_EQ(seen.size(), 4u) << "nothing more handed over, fetched or cancelled";
    Pixels b = take(*maker, {back, 640}), f = take(*maker, {fails, 640});
    EXPECT_EQ(seen.back(), "fetch " + back);
    EXPECT_EQ(seen.size(), 5u);
    struct Case {
        const char* what;
        const Pixels& p;
        int w, h;
        bool from_offload;
    };
    const Case cases[] = {{"taken early", e, 640, 173, false},
                          {"came back", b, 640, 267, true},
                          {"failed over there", f, 640, 93, false}};
    for (const Case& c : cases) {
        // The loader's own rounding may add a column and a row.
        EXPECT_NEAR(c.p.w, c.w, 1) << c.what;
        EXPECT_NEAR(c.p.h, c.h, 1) << c.what;
        if (c.p.p.empty()) continue;
        EXPECT_EQ(c.p.p[c.p.p.size() / 2] == 0x12345678, c.from_offload) << c.what;
    }
}
