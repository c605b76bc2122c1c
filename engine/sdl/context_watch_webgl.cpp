// The browser's WebGL context (context_watch.h). Refusing the loss's default lets the browser give
// the context back; nothing is drawn meanwhile. The context is made to keep what was drawn
// (preserveDrawingBuffer), so a frame draws only what changed, straight into the canvas: without
// it the browser clears the canvas after showing it, and a frame would draw into a kept picture
// and copy all of it, which in software WebGL costs as much as the rest of the frame.
#include "engine/sdl/context_watch.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace engine {

namespace {

class WebglContextWatch final : public ContextWatch {
  public:
    // Before SDL makes its first context: every WebGL context of the game's canvas keeps its frame.
    WebglContextWatch() {
        // clang-format off
        EM_ASM({
            var canvas = Module['canvas'];
            if (!canvas || canvas.dollroomKeepsFrame) return;
            canvas.dollroomKeepsFrame = true;
            var get = canvas.getContext;
            canvas.getContext = function(type, attributes) {
                if (type == 'webgl' || type == 'webgl2' || type == 'experimental-webgl')
                    attributes = Object.assign({}, attributes, {preserveDrawingBuffer: true});
                return get.call(this, type, attributes);
            };
        });
        // clang-format on
    }
    // Deleting a GL context drops every listener of its canvas: set again after every renderer.
    void watch() override {
        emscripten_set_webglcontextlost_callback("#canvas", this, EM_FALSE, on_lost);
        emscripten_set_webglcontextrestored_callback("#canvas", this, EM_FALSE, on_restored);
    }
    bool lost() const override { return lost_; }
    bool back() const override { return back_; }
    void remade() override { lost_ = back_ = false; }
    bool keeps_frame() const override { return true; }

  private:
    static EM_BOOL on_lost(int, const void*, void* watch) {
        static_cast<WebglContextWatch*>(watch)->lost_ = true;
        return EM_TRUE;
    }

    // A loop asleep on a still screen is woken by an event: the frame is drawn again at once.
    static EM_BOOL on_restored(int, const void*, void* watch) {
        static_cast<WebglContextWatch*>(watch)->back_ = true;
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&ev);
        return EM_TRUE;
    }

    bool lost_ = false;
    bool back_ = false;
};

} // namespace

std::unique_ptr<ContextWatch> make_context_watch() {
    return std::make_unique<WebglContextWatch>();
}

} // namespace engine
