// One textured quad through draw_quad on SDL's software renderer, drawn into a surface: a picture
// large enough to be cut into pieces must come out whole, with no background between pieces, no
// piece's picture shifted against its neighbour's, and a see-through one blended once everywhere.
#include "engine/sdl/quad.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int out_w = 400, out_h = 300;

// Each texel's colour says where it is: red and green its column and row (low bits), blue their
// high bits; alpha opaque.
Uint32 texel(int x, int y) {
    return static_cast<Uint32>(x & 255) | static_cast<Uint32>(y & 255) << 8 |
           static_cast<Uint32>((x >> 8) | (y >> 8) << 4) << 16 | 0xff000000u;
}

struct Canvas {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, out_w, out_h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ~Canvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    Uint32 at(int x, int y) const {
        return static_cast<const Uint32*>(target->pixels)[y * target->pitch / 4 + x];
    }
    // A picture of side `side`, made as the window makes its textures: with `where` each texel
    // says where it is, else all white.
    SDL_Texture* picture(int side, bool where) const {
        SDL_Texture* tex =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
        std::vector<Uint32> pixels(static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[static_cast<std::size_t>(y) * side + x] = where ? texel(x, y) : 0xffffffffu;
        SDL_UpdateTexture(tex, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    }
};

struct Placed {
    float x, y, w, h, turn; // top-left corner before the turn (about the centre), size, degrees
};

// The quad's corners in the window's order (top-left, top-right, bottom-right, bottom-left).
void corners(const Placed& p, Uint8 alpha, SDL_Vertex (&v)[4]) {
    static const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    float c = std::cos(p.turn * 3.14159265f / 180), s = std::sin(p.turn * 3.14159265f / 180);
    for (int i = 0; i < 4; ++i) {
        float dx = (us[i] - 0.5f) * p.w, dy = (vs[i] - 0.5f) * p.h;
        v[i].position = {p.x + p.w / 2 + dx * c - dy * s, p.y + p.h / 2 + dx * s + dy * c};
        v[i].color = {255, 255, 255, alpha};
        v[i].tex_coord = {us[i], vs[i]};
    }
}

// Where the pixel centred at (px, py) falls in the picture, as (u, v) in [0, 1] when inside.
SDL_FPoint picture_at(const Placed& p, float px, float py) {
    float c = std::cos(p.turn * 3.14159265f / 180), s = std::sin(p.turn * 3.14159265f / 180);
    float dx = px - (p.x + p.w / 2), dy = py - (p.y + p.h / 2);
    return {(dx * c + dy * s) / p.w + 0.5f, (-dx * s + dy * c) / p.h + 0.5f};
}

// Pixels whose whole square lies at least `ring` pixels inside the quad and inside the output,
// with where their centres fall in the picture.
template <typename F> void each_inner_pixel(const Placed& p, float ring, F f) {
    for (int y = 0; y < out_h; ++y)
        for (int x = 0; x < out_w; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            bool inside = true;
            for (float cx : {-0.5f, 0.5f})
                for (float cy : {-0.5f, 0.5f}) {
                    SDL_FPoint uv = picture_at(p, px + cx, py + cy);
                    float mu = ring / p.w, mv = ring / p.h;
                    inside = inside && uv.x >= mu && uv.x <= 1 - mu && uv.y >= mv && uv.y <= 1 - mv;
                }
            if (inside) f(x, y, picture_at(p, px, py));
        }
}

// Quads at sizes and places (fractional ones, some past the output's edges) and turns, of
// pictures whose sides make pieces of different sizes.
const struct Case {
    int side;
    Placed at;
} cases[] = {
    {1024, {0, 0, 400, 300, 0}},
    {1024, {10.3f, 7.6f, 250.5f, 180.25f, 0}},
    {2048, {-40.5f, -30.2f, 470.7f, 351.9f, 0}},
    {4096, {20.5f, 15.5f, 333.3f, 260.1f, 0}},
    {2048, {-100.25f, -80.75f, 600, 460, 0}},
    {1024, {60.4f, 30.2f, 280.6f, 240.3f, 90}},
    {2048, {50.5f, 20.5f, 300, 260, 30}},
    {4096, {80.1f, 40.9f, 240.2f, 220.8f, 45}},
    {1024, {-50, -50, 500, 400, 180}},
    {256, {5.5f, 4.25f, 390.5f, 291.3f, 0}}, // magnified
};

std::string name(const Case& c) {
    return std::to_string(c.side) + " px picture at (" + std::to_string(c.at.x) + ", " +
           std::to_string(c.at.y) + ") size " + std::to_string(c.at.w) + "x" + std::to_string(c.at.h) +
           " turned " + std::to_string(c.at.turn);
}

// The case's quad drawn over a background of `background`, its picture at `alpha`.
void draw(const Canvas& canvas, const Case& c, bool where, Uint8 alpha, SDL_Color background) {
    SDL_Texture* tex = canvas.picture(c.side, where);
    SDL_SetRenderDrawColor(canvas.renderer, background.r, background.g, background.b, 255);
    SDL_RenderClear(canvas.renderer);
    SDL_Vertex v[4];
    corners(c.at, alpha, v);
    engine::draw_quad(canvas.renderer, tex, v, {out_w, out_h}, true);
    SDL_DestroyTexture(tex);
}

} // namespace

TEST(SoftwareQuad, PiecesMeetWithoutGapsOrShifts) {
    Canvas canvas;
    ASSERT_TRUE(canvas.renderer) << SDL_GetError();
    for (const Case& c : cases) {
        draw(canvas, c, true, 255, {255, 0, 255, 255});
        // Every pixel inside shows the texel under it, give or take the texels one pixel spans.
        float side = static_cast<float>(c.side);
        float spread = side / std::min(c.at.w, c.at.h) + 1.5f;
        int wrong = 0;
        std::string first;
        each_inner_pixel(c.at, 1, [&](int x, int y, SDL_FPoint uv) {
            Uint32 got = canvas.at(x, y);
            int tx = static_cast<int>(got & 255) | static_cast<int>((got >> 16) & 15) << 8;
            int ty = static_cast<int>((got >> 8) & 255) | static_cast<int>((got >> 20) & 15) << 8;
            float ex = uv.x * side, ey = uv.y * side;
            if (std::fabs(static_cast<float>(tx) + 0.5f - ex) > spread ||
                std::fabs(static_cast<float>(ty) + 0.5f - ey) > spread) {
                if (wrong++ == 0)
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows texel (" +
                            std::to_string(tx) + ", " + std::to_string(ty) + "), expected about (" +
                            std::to_string(ex) + ", " + std::to_string(ey) + ")";
            }
        });
        EXPECT_EQ(wrong, 0) << name(c) << ": first " << first;
    }
}

TEST(SoftwareQuad, ASeeThroughPictureIsBlendedOnceEverywhere) {
    Canvas canvas;
    ASSERT_TRUE(canvas.renderer) << SDL_GetError();
    for (const Case& c : cases) {
        draw(canvas, c, false, 128, {0, 0, 0, 255});
        int lowest = 255, highest = 0;
        SDL_Point low{}, high{};
        each_inner_pixel(c.at, 1, [&](int x, int y, SDL_FPoint) {
            int red = static_cast<int>(canvas.at(x, y) & 255);
            if (red < lowest) lowest = red, low = {x, y};
            if (red > highest) highest = red, high = {x, y};
        });
        EXPECT_LE(highest - lowest, 2) << name(c) << ": red " << lowest << " at (" << low.x << ", " << low.y
                                       << "), " << highest << " at (" << high.x << ", " << high.y << ")";
    }
}
