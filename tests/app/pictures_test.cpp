// Pictures for the SDL backend: sizes rounded to fine steps, large SVGs made in bands that come
// out as the whole picture would, and files that cannot be pictures reported, not crashed on.
#include "engine/sdl/pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        {"a.svg", 0.2f, 4},    {"a.svg", 63, 64},   {"a.svg", 83, 84},           {"a.svg", 94, 96},
        {"a.svg", 97.4f, 100}, {"a.svg", 300, 304}, {"a.svg", 1728.0001f, 1728}, {"a.svg", 1729, 1792},
        {"a.svg", 9000, 4096}, {"A.SVG", 83, 84},   {"a.png", 300, 0}, // drawn as the file is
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
    if (PictureMaker::default_workers() == 0) GTEST_SKIP() << "a build without threads makes no bands";
    // The menu's background: gradients, stripes and dots over the full width and height.
    const PictureKey key{"art/main/background.svg", 1728};
    PictureMaker whole(DOLLROOM_ASSETS, 0), banded(DOLLROOM_ASSETS, 5);
    Pixels a = take(whole, key), b = take(banded, key);
    ASSERT_EQ(b.w, 1728);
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
    // A band out of place by even a fraction of a pixel changes every edge it crosses; what is
    // left are a few edge pixels shaded a little differently (about 200 of 1.2 million here).
    EXPECT_LT(off, b.w * b.h / 1000) << "pixels that differ by more than rounding";
}

TEST(Pictures, FilesThatAreNoPicturesSayWhyAndWorkInFlightIsFreed) {
    auto dir = std::filesystem::temp_directory_path() /
               ("dollroom_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "broken.svg") << "<svg viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><rect";
    std::ofstream(dir / "not.png") << "no picture";
    std::ifstream big(std::string(DOLLROOM_ASSETS) + "/art/main/background.svg");
    std::ofstream(dir / "big.svg") << big.rdbuf();
    for (int workers : {0, 3}) {
        PictureMaker maker(dir.string(), workers);
        for (const char* path : {"gone.svg", "gone.png", "not.png"}) {
            std::string error;
            EXPECT_EQ(maker.take({path, path[5] == 's' ? 64 : 0}, error), nullptr) << path;
            EXPECT_FALSE(error.empty()) << path;
        }
        // Asked for and never taken, or forgotten while being made: nothing leaks.
        maker.request({"big.svg", 1024});
        maker.request({"big.svg", 2048}, true);
        maker.request({"broken.svg", 64});
        maker.forget();
        maker.request({"big.svg", 512});
    }
    std::filesystem::remove_all(dir);
}
