// The frame kept, so that a frame costs what changed in it: each frame is drawn only inside the box
// where it differs from the last one (engine/changed_area.h), the renderer's clip rectangle keeping
// everything else as it was. Where the window itself keeps what was drawn into it (the browser's
// canvas, an EGL surface that promised to: context_watch.h) that is drawn straight into the window;
// elsewhere into a picture of its own, which is then copied to the window in one opaque copy
// (after a present, what the window shows is not promised). With the room's lamp swinging, the
// room, its wall, its rugs and everything standing there are drawn once, and each frame after
// draws only the few pictures round the lamp (and the copy, where there is one).
//
// Every pixel in the box is drawn by the same calls as a frame drawn whole (the same geometry, only
// clipped), over the same opaque background, so the picture is the same to the last bit; the
// clipped part is cleared and drawn again in full.
//
// What it keeps goes when the renderer's targets are reset or the output changes size (a new
// picture of the new size); the window lets it go with its other textures.
#pragma once

#include "engine/sdl/pictures.h"

#include <SDL.h>

#include <vector>

namespace engine {

// One picture as the renderer draws it: its texture and its four corners in output pixels.
struct Quad {
    const PictureKey* key = nullptr; // what the texture shows
    SDL_Texture* texture = nullptr;
    SDL_Vertex v[4];
};

class ComposedFrame {
  public:
    ComposedFrame() = default;
    ComposedFrame(const ComposedFrame&) = delete;
    ComposedFrame& operator=(const ComposedFrame&) = delete;
    ~ComposedFrame() { release(); }

    // Brings the kept frame up to `quads` (back to front, over `background`) where it differs: in
    // the window when `window_keeps` its frame, else in the kept picture, then copied to the
    // renderer's output. False when the renderer cannot draw into a texture: nothing was drawn, and
    // the caller draws the frame whole. Not for SDL's software renderer, which draws the first
    // column of a clipped triangle a little differently from the same column unclipped.
    bool draw(SDL_Renderer* renderer, const std::vector<Quad>& quads, SDL_Color background,
              bool window_keeps);
    // What the kept frame held is gone (the renderer's targets were reset): the next frame is
    // drawn whole.
    void forget() {
        kept_.clear();
        whole_ = true;
    }
    // Lets the picture go, and with it what the kept frame held: before its renderer goes, or when
    // its textures are all made again.
    void release();

  private:
    struct Kept {
        PictureKey key;
        SDL_FPoint corners[4];
        Uint8 alpha = 0;
    };
    // Makes the picture for an output of w x h pixels unless it has that size.
    bool fit(SDL_Renderer* renderer, int w, int h);

    SDL_Texture* picture_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<Kept> kept_; // what the picture shows
    bool whole_ = true;      // it shows nothing yet: the next frame is drawn whole
};

} // namespace engine
