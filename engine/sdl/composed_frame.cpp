/*
 * Compares a frame's quads with a copy of the last frame's and redraws only the rectangle where
 * they differ. draw() settles the target, takes a snapshot of the quads, clears and redraws the
 * changed pixels, and keeps the snapshot for the next call. That works only while kept_ matches
 * what the target shows, so whatever loses the contents must go through forget(), which sets
 * whole_.
 */
#include "engine/sdl/composed_frame.h"

#include "engine/changed_area.h"
#include "engine/sdl/quad.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ComposedFrame::release() {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
    w_ = h_ = 0;
    forget();
}

// Releasing first also forgets the kept frame, so a new texture is drawn whole. The size is stored
// only on success, so a failed call is tried afresh next time.
bool ComposedFrame::fit(SDL_Renderer* renderer, int w, int h) {
    if (picture_ && w == w_ && h == h_) return true;
    release();
    if (!SDL_RenderTargetSupported(renderer)) return false;
    picture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!picture_) return false;
    // Copied pixel for pixel, over nothing.
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    w_ = w;
    h_ = h;
    return true;
}

bool ComposedFrame::draw(SDL_Renderer* renderer, const std::vector<Quad>& quads, SDL_Color background,
                         bool window_keeps) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (window_keeps) {
        // No texture is made here; the size is kept only to notice a resize.
        if (w != w_ || h != h_) forget();
        w_ = w;
        h_ = h;
    } else if (!fit(renderer, w, h)) {
        return false;
    }
    std::vector<Kept> now(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        // Copied by value, as the caller's key need not outlive this call.
        now[i].key = *quads[i].key;
        for (int k = 0; k < 4; ++k)
            now[i].corners[k] = quads[i].v[k].position;
        // The first corner speaks for the whole quad, so all four must share one alpha.
        now[i].alpha = quads[i].v[0].color.a;
    }
    Box box;
    if (whole_) {
        box.add({0, 0});
        box.add({static_cast<float>(w), static_cast<float>(h)});
    } else {
        box = changed_box(kept_, now, [](const Kept& a, const Kept& b) {
            return a.alpha == b.alpha && a.key == b.key &&
                   std::equal(std::begin(a.corners), std::end(a.corners), std::begin(b.corners),
                              [](SDL_FPoint p, SDL_FPoint q) { return p.x == q.x && p.y == q.y; });
        });
    }
    if (!box.empty()) {
        // On failure the picture is dropped and the caller draws the frame itself.
        if (picture_ && SDL_SetRenderTarget(renderer, picture_) != 0) {
            release();
            return false;
        }
        // The pixels whose middles the box holds, and so every pixel a picture in it is drawn on.
        SDL_Rect clip{static_cast<int>(std::floor(std::max(box.x0, 0.0f))),
                      static_cast<int>(std::floor(std::max(box.y0, 0.0f))), 0, 0};
        // Rounds outwards: a box from 10.3 to 20.6 covers pixels 10 to 20, a width of 11. A box
        // wholly off the output gives a width or height of zero or less and is skipped.
        clip.w = static_cast<int>(std::ceil(std::min(box.x1, static_cast<float>(w)))) - clip.x;
        clip.h = static_cast<int>(std::ceil(std::min(box.y1, static_cast<float>(h)))) - clip.y;
        if (clip.w > 0 && clip.h > 0) {
            SDL_RenderSetClipRect(renderer, &clip);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, background.a);
            SDL_RenderFillRect(renderer, &clip);
            // Built from the rounded clip, not the changed box, because the fill wiped every pixel
            // of the clip. Each quad touching it is drawn again, changed or not, in the original
            // order.
            Box inside;
            inside.add({static_cast<float>(clip.x), static_cast<float>(clip.y)});
            inside.add({static_cast<float>(clip.x + clip.w), static_cast<float>(clip.y + clip.h)});
            const Vec2 out{static_cast<float>(w), static_cast<float>(h)};
            for (std::size_t i = 0; i < quads.size(); ++i) {
                Box at;
                at.add_corners(now[i]);
                if (at.meets(inside)) draw_quad(renderer, quads[i].texture, quads[i].v, out, false);
            }
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        if (picture_) SDL_SetRenderTarget(renderer, nullptr);
    }
    // Replaced only now, so a failed draw never records quads that were not drawn.
    kept_ = std::move(now);
    whole_ = false;
    // Copied even when nothing changed, since the window may have lost its last frame.
    if (picture_) SDL_RenderCopy(renderer, picture_, nullptr, nullptr);
    return true;
}

} // namespace engine
