// The SDL backend's window and renderer: SDL's start and end, the window, the renderer made when
// first needed, the pictures made into textures, and drawing a frame's items.
#pragma once

#include "engine/backend.h"
#include "engine/sdl/alpha_masks.h"
#include "engine/sdl/composed_frame.h"
#include "engine/sdl/context_watch.h"
#include "engine/sdl/log_queue.h"
#include "engine/sdl/pictures.h"
#include "engine/sdl/sdl_backend.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SdlWindow {
  public:
    // Starts SDL (video and events) and opens the window; throws std::runtime_error with what to do
    // when there is none to be had. Ends SDL when it goes, so it is made before the other parts of
    // the backend and goes after them.
    SdlWindow(const SdlOptions& options, LogQueue& log);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    SDL_Window* window() const { return window_; }
    // The window's size in window pixels.
    Vec2 size() const;
    // Makes the renderer unless there is one; throws when there is none to be had.
    void make_renderer();
    // Asks for the pictures of `items` not yet textures (later unless `soon`).
    void prefetch(const std::vector<DrawItem>& items, bool soon);
    // A start spread over frames (the browser): the pictures asked for soon before the first frame
    // are made ahead as later ones are (a slice at a time, or by the browser's decoder), and
    // make_first_pictures() turns them into textures, so the first frame only draws.
    void spread_first_frame();
    // Before the first frame of a spread start: a frame's share of making the pictures asked for
    // soon, and those of a first frame drawn that still waits for its pictures, and their
    // textures; once all are, the waiting frame is drawn. How many are textures, of how many.
    std::pair<std::size_t, std::size_t> make_first_pictures();
    // Whether a spread start's first frame was handed to draw() and waits for its pictures.
    bool first_frame_waiting() const { return first_waiting_; }
    // Draws and presents a frame (nothing while minimised or without a graphics context).
    void draw(const std::vector<DrawItem>& items);
    // At the start of every frame, drawn or not: lends the thread to pictures made ahead of need,
    // and turns those made into textures, a few milliseconds' worth a frame (first those a frame
    // has drawn before they were made, then those asked for ahead), once settled().
    void between_frames();
    // The frame on screen is gone (the window was exposed or resized): the next must be drawn.
    void lose_frame() { stale_ = true; }
    // The renderer's targets were reset (the kept frame's pixels are gone) or, with `every`, its
    // device (every texture is gone): made again, and the next frame drawn whole.
    void lose_textures(bool every);
    // Whether the frame on screen must be drawn again: lost, never drawn, or its context came back.
    bool needs_redraw() const { return stale_ || context_->back(); }
    // Whether pictures drawn or asked for are still to be made or turned into textures.
    bool busy() const;
    // Frames presented so far.
    std::uint64_t frames_shown() const { return frames_shown_; }
    // Forgets every texture and every picture asked for (new pixel sizes are needed).
    void clear_textures();
    // A new scene: the textures that neither its first frame draws nor anything asks for ahead
    // are let go after that frame.
    void scene_changed();
    std::size_t textures_kept() const { return textures_.size(); }
    bool window_keeps_frame() const { return context_->keeps_frame(); }
    Opacity opacity(const std::string& image, Vec2 uv) const { return masks_.at(image, uv); }
    bool opaque(const std::string& image) const { return masks_.opaque(image); }
    bool screenshot(const std::string& file, std::string& error);
    bool resize(int width, int height, std::string& error);
    // The events of a turn of the loop are in, and none asks to quit. Work ahead starts once two
    // such turns have passed since the first frame was shown (settled()): a program told to quit
    // as soon as its first frame is on screen makes and opens nothing more.
    void turned();
    bool settled() const { return turns_ >= 2; }
    // Whether a frame has been shown.
    bool presented() const { return presented_; }
    // Seconds the last draw() spent presenting the frame (waiting for the display included).
    double present_seconds() const { return present_seconds_; }

    // Bytes of the pictures held as textures or being made into them (within SdlOptions::picture_budget_bytes
    // but for those one frame draws).
    std::size_t picture_bytes() const { return texture_bytes_; }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr; // the whole picture; null: not made yet, or failed (said once)
        std::size_t bytes = 0;
        std::uint64_t drawn = 0;        // the last frame that drew it (0: made ahead, not drawn yet)
        bool made = false;              // made, or tried and failed: nothing more comes
        bool needed = false;            // a frame drew it before it was made: drawn again once made
        SDL_Texture* filling = nullptr; // being uploaded from `surface`, rows from `rows` on to go
        SDL_Surface* surface = nullptr;
        int rows = 0;
    };
    using TextureSlot = std::map<PictureKey, Texture>::iterator;
    // A picture asked for later, and what it is thought to take (its drawn size's pixels).
    struct Ahead {
        PictureKey key;
        std::size_t bytes = 0;
        bool asked = false; // handed to the maker (within SdlOptions::off_screen_budget_bytes)
    };

    Vec2 output_pixels() const;
    void keep_to_budget();
    void let_idle_go();
    // Bytes of the textures the last frame did not draw: made ahead and not drawn yet, or drawn
    // before.
    std::size_t off_screen_bytes() const;
    TextureSlot least_recently_drawn(bool ahead_too);
    Vec2 pixel_scale() const;
    void window_pixels(int& w, int& h) const;
    void remake_window();
    void make_textures(const std::vector<DrawItem>& items, Vec2 s);
    // Whether a frame waits for the pictures it draws rather than drawing them once they come.
    bool waits_for_pictures() const;
    // Takes a made picture and starts its texture (null slot: the picture is no longer wanted).
    void begin_upload(TextureSlot slot);
    // Uploads a slice of rows of a texture being filled, or all of them when `whole`.
    void upload_rows(TextureSlot slot, bool whole);
    void finish_upload(TextureSlot slot);
    // Makes the picture of `slot` now, waiting for it.
    void make_now(TextureSlot slot);
    void drop(TextureSlot slot);
    void ask_ahead();
    void upload(double seconds);
    bool upload_step();
    void sweep_gone_scene();
    void set_icon();
    void add_first(const PictureKey& key);
    // A spread start's first frame: whether every picture of `items` is a texture; those that are
    // not are asked for (and the frame then waits).
    bool first_pictures_in(const std::vector<DrawItem>& items);
    void render(const std::vector<DrawItem>& items);
    void draw_pictures(const std::vector<DrawItem>& items, Vec2 s);

    const SdlOptions& options_;
    LogQueue& log_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ContextWatch> context_;
    std::unique_ptr<PictureMaker> pictures_;
    std::map<PictureKey, Texture> textures_;
    std::vector<TextureSlot> item_textures_; // each item's entry in textures (end(): not drawn)
    std::size_t texture_bytes_ = 0;
    std::uint64_t frame_ = 0;
    float shrink_ = 1; // what pictures are made at, of the pixels they cover
    bool said_over_budget_ = false;
    std::deque<Ahead> ahead_;            // asked for later, not yet textures, in the order asked
    std::deque<PictureKey> coming_;      // drawn before they were made, in the order drawn
    std::vector<TextureSlot> uploading_; // textures being filled
    int turns_ = 0;                      // turns without a quit since the first frame (to 2)
    bool spread_ = false;                // see spread_first_frame()
    std::vector<PictureKey> first_;      // a spread start's first frame: asked for soon
    bool first_waiting_ = false;         // and it was drawn, to be shown once they are textures
    bool sweeping_ = false;              // a new scene's first frame is yet to be drawn
    std::set<PictureKey> wanted_;        // meanwhile: what was asked for ahead
    AlphaMasks masks_;                   // where each picture made so far is drawn, for hit testing
    std::vector<Quad> quads_;            // the frame's pictures as drawn (kept for their room)
    ComposedFrame composed_;             // the frame as last drawn, where only what changes is drawn again
    std::vector<DrawItem> last_frame_;
    double present_seconds_ = 0;
    bool presented_ = false;
    bool stale_ = true;
    bool waiting_ = false; // a screenshot: every picture is made before it is drawn
    std::uint64_t frames_shown_ = 0;
};

} // namespace engine
