/*
 * Reduces a picture to a small grid of drawn and clear cells, and works out whether its interior
 * is fully opaque. note() stores both results under the picture's path, and later queries are
 * answered from the two maps without the surface. Both scans read pixels through alpha_at(), which
 * expects the caller to have locked the surface where SDL asks for it.
 */
#include "engine/sdl/alpha_masks.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

// Pixels sampled along each side of a cell.
constexpr int samples = 3;
constexpr Uint8 drawn_alpha = 64;

// x and y must lie inside the surface; nothing is checked here.
Uint8 alpha_at(const SDL_Surface* s, int x, int y) {
    const int bpp = s->format->BytesPerPixel;
    // Rows are stepped by pitch, in bytes, because a row can be padded beyond w * bpp.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
    // The pictures made from SVG, nearly all of them: the alpha byte is the fourth.
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return p[3];
    Uint32 pixel = 0;
    switch (bpp) {
    case 1:
        pixel = *p;
        break;
    case 2:
        pixel = *reinterpret_cast<const Uint16*>(p);
        break;
    case 3:
        // No integer type is three bytes wide, so the value is put together in the machine's byte
        // order, as SDL's masks expect.
        pixel = SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2]
                                                : Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16;
        break;
    default:
        pixel = *reinterpret_cast<const Uint32*>(p);
        break;
    }
    Uint8 r, g, b, a;
    // Looks up palette colours as well, and gives 255 for a format without alpha.
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return a;
}

} // namespace

AlphaMask alpha_mask(SDL_Surface* surface) {
    AlphaMask m;
    if (!surface || surface->w <= 0 || surface->h <= 0 || !surface->pixels) return m;
    const int w = surface->w, h = surface->h;
    const int longer = std::max(w, h);
    // A 200 x 100 picture gets 48 x 24 cells. For 1000 x 10 the height divides down to 0, so it is
    // raised to 1.
    m.width = std::max(1, static_cast<int>(static_cast<long>(alpha_mask_cells) * w / longer));
    m.height = std::max(1, static_cast<int>(static_cast<long>(alpha_mask_cells) * h / longer));
    m.cells.assign(static_cast<std::size_t>(m.width * m.height), 0);
    // True only if this call took the lock, so the unlock below stays paired with it.
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    for (int cy = 0; cy < m.height; ++cy)
        for (int cx = 0; cx < m.width; ++cx) {
            bool drawn = false;
            // Stops at the first drawn sample, so a cell costs at most nine reads.
            for (int sy = 0; sy < samples && !drawn; ++sy)
                for (int sx = 0; sx < samples && !drawn; ++sx) {
                    // Sample points spread evenly inside the cell.
                    const long px = (static_cast<long>(cx) * samples + sx) * w * 2 + w;
                    const long py = (static_cast<long>(cy) * samples + sy) * h * 2 + h;
                    // Doubling both sides keeps the half-step in integers. With w = 200 and 48
                    // cells the divisor is 288: the first sample gives 200 / 288 = 0, the last
                    // 57,400 / 288 = 199.
                    const int x = std::min(w - 1, static_cast<int>(px / (2L * m.width * samples)));
                    const int y = std::min(h - 1, static_cast<int>(py / (2L * m.height * samples)));
                    drawn = alpha_at(surface, x, y) >= drawn_alpha;
                }
            m.cells[static_cast<std::size_t>(cy * m.width + cx)] = drawn ? 1 : 0;
        }
    if (locked) SDL_UnlockSurface(surface);
    return m;
}

// A side under 3 pixels leaves nothing inside the ring, so the answer is false.
bool opaque_inside(SDL_Surface* surface) {
    if (!surface || surface->w < 3 || surface->h < 3 || !surface->pixels) return false;
    if (SDL_HasColorKey(surface)) return false; // its key colour is drawn as clear
    // Without alpha or a palette no pixel can be clear, so none is read. Palette entries can carry
    // alpha, so those pictures are scanned.
    if (surface->format->Amask == 0 && !surface->format->palette) return true;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    const bool rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32;
    bool opaque = true;
    for (int y = 1; y + 1 < surface->h && opaque; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 1; x + 1 < surface->w && opaque; ++x)
            opaque = (rgba ? row[4 * x + 3] : alpha_at(surface, x, y)) == 255;
    }
    if (locked) SDL_UnlockSurface(surface);
    return opaque;
}

// The first call settles a path, even with a null surface, which stores an empty mask and false.
// Both maps are filled together, so testing one is enough.
void AlphaMasks::note(const std::string& path, SDL_Surface* surface) {
    if (masks_.find(path) != masks_.end()) return;
    masks_.emplace(path, alpha_mask(surface));
    opaque_.emplace(path, opaque_inside(surface));
}

bool AlphaMasks::opaque(const std::string& path) const {
    auto it = opaque_.find(path);
    return it != opaque_.end() && it->second;
}

Opacity AlphaMasks::at(const std::string& path, Vec2 uv) const {
    auto it = masks_.find(path);
    return it == masks_.end() ? Opacity::unknown : it->second.at(uv);
}

} // namespace engine
