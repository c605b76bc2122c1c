// The SDL2 backend: window, renderer, input events, SDL2_mixer audio, addresses and screenshots.
//
// One code path serves play and headless runs: headless sets SDL's offscreen video driver, the
// software renderer and the dummy audio driver before SDL starts, so no display or sound card is
// needed. Input is built from SDL's event queue only (never from SDL's own mouse state), so the
// synthetic events a script pushes with inject() go exactly the way real ones do. This is the only
// code that includes SDL headers; the header itself keeps them out.
#pragma once

#include "engine/backend.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct SdlOptions {
    bool headless = false;
    int width = 1280; // window size in window pixels
    int height = 720;
    std::string title = "Doll Room";
    // The window's class, by which a desktop matches the window to the program's menu entry
    // (WM_CLASS on X11, the app id on Wayland; SDL_VIDEO_X11_WMCLASS and SDL_VIDEO_WAYLAND_WMCLASS
    // in the environment win). Empty: SDL's, the program's file name.
    std::string window_class;
    // The window's icon, the text of an SVG, drawn 64 pixels square (empty: the desktop's own).
    // Set once the loop has settled after the first frame, which does not need it.
    std::string window_icon_svg;
    std::string assets; // folder that DrawItem images and clip paths are relative to
    // SDL audio driver to open; empty: SDL_AUDIODRIVER, else each of the platform's in turn
    // (dummy when headless).
    std::string audio_driver;
    // What the pictures held as textures may take together (the build setting
    // DOLLROOM_PICTURE_BUDGET_MB): past it the least recently drawn go.
    std::size_t picture_budget_bytes = std::size_t{DOLLROOM_PICTURE_BUDGET_MB} << 20;
    // Whether a frame waits for the pictures it draws (a run whose every frame must look the same
    // each time, such as a headless script). Otherwise a picture not made yet is drawn from the
    // frame after it comes, and the frame that asked for it waits for nothing.
    bool wait_for_pictures = false;
    // What the textures no frame shows may take together: pictures made ahead of need and not yet
    // drawn, and those drawn before but not by the last frame. Pictures are made ahead while they
    // fit; past it those made ahead go first, then the least recently drawn. Made again, a picture
    // is drawn a few frames late.
    std::size_t off_screen_budget_bytes = std::size_t{4} << 20;
    // Whether the frame is kept as a picture, drawn again only where it changes and copied to the
    // window from there (composed_frame.h); false: every frame drawn whole, as headless runs and
    // renderers that cannot draw into a texture do.
    bool compose = true;
};

class SdlBackend : public Backend, public AudioOut {
  public:
    // Opens the window; throws std::runtime_error with SDL's reason when that fails. Refuses a
    // window no one can see (no display, or a windowless SDL_VIDEODRIVER) unless headless. A
    // missing audio device is not fatal: one log line, then silence. In a window the device is
    // tried between frames (between_frames()).
    explicit SdlBackend(const SdlOptions& options);
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override;

    // Makes the renderer (else the first draw does): the graphics driver's start is the longest
    // step before the first frame, so the program asks for that frame's pictures first
    // (prefetch), which the workers make meanwhile. Throws std::runtime_error when there is none.
    void open_renderer();
    // A start spread over frames (SdlWindow::spread_first_frame), before the first prefetch; then
    // before the first frame is shown, once a frame: how many of its pictures are made into
    // textures, of how many (the first frame drawn may wait for more, and is shown once they are).
    void spread_first_frame();
    std::pair<std::size_t, std::size_t> make_first_pictures();
    bool first_frame_waiting() const;
    // Work that belongs to no frame, for whoever runs the frames to call after each: once the loop
    // has turned after the first frame, the sound device is tried, one of the platform's drivers
    // each call (one may take a tenth of a second; SDL is still called from this thread only).
    // Sounds started before then start when it opens.
    void between_frames();
    void prefetch(const std::vector<DrawItem>& items, bool soon) override;
    void scene_changed() override;
    // Textures held now (a picture at one size each).
    std::size_t textures_kept() const;
    // Whether what is drawn into the window stays there after a present, so that a frame draws
    // only what changed straight into it (else into a kept picture that is then copied).
    bool window_keeps_frame() const;

    void poll(std::vector<InputEvent>& events, bool& quit) override;
    Vec2 screen_size() const override;
    void draw(const std::vector<DrawItem>& items) override;
    bool needs_redraw() const override;
    // Pictures made ahead a frame at a time (the browser), or the sound device not yet tried.
    bool busy() const override;
    // From a coarse mask of each picture, taken when it first became a texture (alpha_masks.h).
    Opacity opacity(const std::string& image, Vec2 uv) const override;
    // From the same first look at each picture: every pixel of it opaque.
    bool opaque(const std::string& image) const override;
    AudioOut& audio() override { return *this; }
    // SDL_OpenURL in a window; headless runs only record the address and report success.
    bool open_url(const std::string& url) override;

    int start(const AudioClip& clip, bool loop, float volume) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void stop(int voice) override;
    bool playing(int voice) const override;
    void pause_all() override;
    void resume_all() override;

    // Where the backend's own messages go (a missing image, no audio device); messages written
    // before this is set are handed over when it is. Whoever `log` refers to must outlive it:
    // set_log(nullptr) before it goes.
    void set_log(std::function<void(const std::string&)> log);
    // Told when the system sends the app to the background (true) and brings it back (false), from
    // poll().
    void set_lifecycle(std::function<void(bool background)> lifecycle);
    // Pushes a synthetic event onto SDL's queue, built as the platform would build it (mouse
    // events from mouse 0, finger events from a fake touch device with normalised positions); the
    // next poll() turns it back into `e`.
    void inject(const InputEvent& e);
    // Draws the last frame again and writes it to a PNG; false with a reason when that fails.
    bool screenshot(const std::string& file, std::string& error);
    // Bytes of the pictures held as textures now.
    std::size_t picture_bytes() const;
    // Gives the window a new size in window pixels, seen from the next frame on.
    bool resize(int width, int height, std::string& error);
    // Addresses a headless run was asked to open.
    const std::vector<std::string>& recorded_urls() const;
    bool audio_open() const;
    // Seconds the last draw() spent presenting the frame (waiting for the display included); 0 for
    // a frame that drew nothing.
    double last_present_seconds() const;
    // Frames presented so far.
    std::uint64_t frames_shown() const;
    // Sleeps until an event is queued or `seconds` have passed (infinity: until an event); the
    // event stays queued for the next poll().
    void wait_for_input(double seconds);
    // Sleeps `seconds`, or less when the program is asked to quit meanwhile (other events wait in
    // the queue for the next poll()).
    void rest(double seconds);
    // Told whenever an event is queued, from whatever queues it (the browser's own handlers, a
    // script's inject()): a loop that stopped asking for frames starts again.
    void set_waker(std::function<void()> wake);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
