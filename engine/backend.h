// The contract between the world and a platform backend.
//
// A backend owns the window (or none), turns platform events into InputEvents, draws the frame
// the world hands it, plays sounds and opens addresses. backends: sdl/ (play, and headless runs
// with SDL's offscreen and dummy drivers) and NullBackend (unit tests, no SDL at all).
#pragma once

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/math.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

// One sprite to draw: its image and the window positions of its corners (top left, top right,
// bottom right, bottom left), back to front in the list.
struct DrawItem {
    const std::string* image = nullptr;
    Vec2 corners[4];
    float alpha = 1;
    Vec2 pixel_size; // the size it is drawn at, for rasterising vector art
};

// Whether a picture is drawn at a point: the answer of Backend::opacity.
enum class Opacity { unknown, clear, opaque };

// A coarse map of where a picture is drawn: `width` x `height` cells, row by row from the top
// left, each 1 where the picture is drawn (not transparent) somewhere in the cell.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cells;
    // The cell under (u, v), the fractions of the picture's width and height from its top left;
    // unknown for an empty mask, clear outside the picture.
    Opacity at(Vec2 uv) const;
};

// The window's edges that a notch, rounded corners or a home indicator may hide, in window pixels
// (a browser's safe-area insets). Cameras keep their safe view inside the rest of the window.
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Called at the start of every frame: appends this frame's input events in order; sets quit
    // when the player closes the window.
    virtual void poll(std::vector<InputEvent>& events, bool& quit) = 0;
    // The window size in pixels: the units of input and draw positions.
    virtual Vec2 screen_size() const = 0;
    // Draws the frame, back to front, and shows it. The world calls it only for a frame that
    // shows something new, or when needs_redraw() says the frame on screen is gone.
    virtual void draw(const std::vector<DrawItem>& items) = 0;
    // Whether the frame on screen must be drawn again though nothing in it changed (the window was
    // exposed or resized, the graphics context came back).
    virtual bool needs_redraw() const { return false; }
    // Whether the backend has work it does a frame at a time (pictures made ahead, a device to
    // open), so frames should keep coming even while nothing on screen changes.
    virtual bool busy() const { return false; }
    // Pictures likely to be drawn soon (the opening frame of a scene): a backend may start making
    // them now, before anything else when `soon`, else when it has nothing else to do.
    virtual void prefetch(const std::vector<DrawItem>& /*items*/, bool /*soon*/) {}
    // A new scene replaced the old one, before its pictures are asked for: what only the old one
    // drew may be let go once the new one's first frame is drawn.
    virtual void scene_changed() {}
    // Whether the picture `image` (a DrawItem's) is drawn at (u, v), the fractions of its width and
    // height from its top left. Asked when a touch begins; unknown when the backend keeps no mask
    // of that picture (not drawn yet, or a backend without masks): the collider alone decides.
    virtual Opacity opacity(const std::string& /*image*/, Vec2 /*uv*/) const { return Opacity::unknown; }
    // Whether the picture `image` is opaque in every pixel but its outermost ring (a picture whose
    // drawn size is no whole number of pixels has a partly covered edge), once the backend has
    // made it (false before, and in a backend that does not look): what it covers is not drawn.
    virtual bool opaque(const std::string& /*image*/) const { return false; }
    virtual AudioOut& audio() = 0;
    // Hands an address to the system's store or browser; false when that failed.
    virtual bool open_url(const std::string& url) = 0;

    // The unsafe edges of the window, as the platform last reported them (none by default).
    ScreenInsets insets() const { return insets_; }
    void set_insets(ScreenInsets insets) { insets_ = insets; }

  private:
    ScreenInsets insets_;
};

// No window, no sound: events come from push(), addresses and sounds are recorded.
class NullBackend : public Backend, public AudioOut {
  public:
    explicit NullBackend(Vec2 size = {1280, 720}) : size_(size) {}

    void push(InputEvent e) { pending_.push_back(e); }
    void set_screen_size(Vec2 size) { size_ = size; }
    void set_url_result(bool ok) { url_ok_ = ok; }
    // Gives a picture a mask, as a backend that draws it would keep: rows from the top, '#' for a
    // drawn cell and anything else for a clear one. Pictures without one answer unknown.
    void set_mask(const std::string& image, const std::vector<std::string>& rows);
    Opacity opacity(const std::string& image, Vec2 uv) const override;
    bool opaque(const std::string& image) const override { return opaque_pictures.count(image) > 0; }

    void poll(std::vector<InputEvent>& events, bool& quit) override;
    Vec2 screen_size() const override { return size_; }
    void draw(const std::vector<DrawItem>& items) override {
        last_draw_count = items.size();
        ++draws;
    }
    void prefetch(const std::vector<DrawItem>& items, bool soon) override {
        for (const DrawItem& d : items)
            prefetched.push_back((soon ? "soon " : "later ") + *d.image);
    }
    AudioOut& audio() override { return *this; }
    bool open_url(const std::string& url) override {
        urls.push_back(url);
        return url_ok_;
    }

    int start(const AudioClip& clip, bool loop, float volume) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void stop(int voice) override;
    bool playing(int voice) const override;
    void pause_all() override { all_paused = true; }
    void resume_all() override { all_paused = false; }

    struct Voice {
        std::string clip;
        bool loop;
        bool paused = false;
        bool stopped = false;
    };
    bool all_paused = false;
    std::vector<Voice> voices; // voice n is voices[n - 1]
    std::vector<std::string> urls;
    std::size_t last_draw_count = 0;
    std::size_t draws = 0;               // frames drawn
    std::vector<std::string> prefetched; // "soon IMAGE" or "later IMAGE", in order
    std::set<std::string> opaque_pictures;

  private:
    Vec2 size_;
    std::vector<InputEvent> pending_;
    bool url_ok_ = true;
    std::map<std::string, AlphaMask> masks_;
};

} // namespace engine
