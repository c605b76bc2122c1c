// The browser's offload for pictures made ahead of need (picture_job.h): the SVG's text goes to
// the browser as an image (a blob: address, which the page's content policy allows for images),
// the browser decodes it on its own time and draws it at the size asked for on an offscreen
// canvas, and the pixels wait there until the picture is taken, when they are copied into a
// surface (about a millisecond). The browser rasterises SVG many times faster than the loader does in
// WebAssembly, and none of it runs inside a frame of the game.
#include "engine/sdl/picture_job.h"

#include <emscripten.h>

#include <map>

namespace engine {

namespace {

// The browser's side is JavaScript, which clang-format would respace.
// clang-format off

// Starts picture `id`; 0 when this browser cannot (no OffscreenCanvas, say). Drawing a decoded
// SVG rasterises it on the page's thread, so a picture is drawn in bands of rows of about
// `bandPixels` pixels, each in a task of its own (the drawing clipped to the band costs about its
// share of the whole), one picture after the other: no picture makes a long task of the page's.
EM_JS(int, browser_picture_start, (int id, const char* text, int length, int width, int height), {
    if (typeof OffscreenCanvas === 'undefined' || typeof Image === 'undefined' || !URL.createObjectURL) return 0;
    const bandPixels = 256 * 1024;
    const pictures = Module.dollroomPictures || (Module.dollroomPictures = new Map());
    const drawing = Module.dollroomDrawing || (Module.dollroomDrawing = []);
    const drawNext = () => {
        try {
            if (!drawing[0]()) drawing.shift();
        } finally {
            if (drawing.length) setTimeout(drawNext, 0);
        }
    };
    const entry = {state: 0, data: null};
    pictures.set(id, entry);
    const url = URL.createObjectURL(new Blob([HEAPU8.slice(text, text + length)], {type: 'image/svg+xml'}));
    const image = new Image();
    image.src = url;
    image.decode()
        .then(() => new Promise((drawn) => {
            const rows = Math.max(8, Math.floor(bandPixels / width));
            let context = null, y = 0;
            // One band; true while there are more.
            drawing.push(() => {
                try {
                    if (pictures.get(id) === entry) { // else forgotten meanwhile
                        if (!context) context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
                        context.save();
                        context.beginPath();
                        context.rect(0, y, width, Math.min(rows, height - y));
                        context.clip();
                        context.drawImage(image, 0, 0, width, height);
                        context.restore();
                        y += rows;
                        if (y < height) return true;
                        entry.data = context.getImageData(0, 0, width, height).data;
                        entry.state = 1;
                    }
                } catch (e) {
                    entry.state = -1;
                }
                drawn();
                return false;
            });
            if (drawing.length === 1) setTimeout(drawNext, 0);
        }))
        .catch(() => { entry.state = -1; })
        .finally(() => URL.revokeObjectURL(url));
    return 1;
});

// 0: still being made; 1: ready (its pixels are copied to `pixels` when that is not null, and
// the browser's copy is dropped); -1: it failed, or there is no such picture.
EM_JS(int, browser_picture_state, (int id, unsigned char* pixels), {
    const pictures = Module.dollroomPictures;
    const entry = pictures && pictures.get(id);
    if (!entry || entry.state < 0) {
        if (pictures) pictures.delete(id);
        return -1;
    }
    if (entry.state === 0) return 0;
    if (pixels) {
        HEAPU8.set(entry.data, pixels);
        pictures.delete(id);
    }
    return 1;
});

EM_JS(void, browser_picture_forget, (int id), {
    if (Module.dollroomPictures) Module.dollroomPictures.delete(id);
});

// clang-format on

class BrowserOffload final : public PictureOffload {
  public:
    bool start(PictureJob& job) override {
        int id = next_id_++;
        if (!browser_picture_start(id, job.text.data(), static_cast<int>(job.text.size()), job.width,
                                   job.height))
            return false;
        ids_[&job] = id;
        return true;
    }

    State state(PictureJob& job) override {
        auto it = ids_.find(&job);
        int state = it == ids_.end() ? -1 : browser_picture_state(it->second, nullptr);
        if (state == 0) return State::making;
        if (state > 0) return State::ready;
        if (it != ids_.end()) ids_.erase(it);
        return State::failed;
    }

    bool fetch(PictureJob& job) override {
        auto it = ids_.find(&job);
        if (it == ids_.end()) return false;
        int id = it->second;
        ids_.erase(it);
        job.surface = SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_RGBA32);
        // The canvas's rows are packed; a surface of 4-byte pixels has no padding either.
        bool ok = job.surface && job.surface->pitch == job.width * 4 &&
                  browser_picture_state(id, static_cast<unsigned char*>(job.surface->pixels)) > 0;
        browser_picture_forget(id);
        if (!ok && job.surface) {
            SDL_FreeSurface(job.surface);
            job.surface = nullptr;
        }
        return ok;
    }

    void cancel(PictureJob& job) override {
        if (auto it = ids_.find(&job); it != ids_.end()) {
            browser_picture_forget(it->second);
            ids_.erase(it);
        }
    }

  private:
    std::map<const PictureJob*, int> ids_;
    int next_id_ = 1;
};

} // namespace

std::unique_ptr<PictureOffload> make_picture_offload() {
    return std::make_unique<BrowserOffload>();
}

} // namespace engine
