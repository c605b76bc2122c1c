// The window and renderer of the SDL backend (sdl_window.h).
#include "engine/sdl/sdl_window.h"

#include "engine/sdl/platform.h"
#include "engine/sdl/quad.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace engine {

namespace {

// Time a frame lends to making pictures ahead of need where no worker threads do it (the browser).
constexpr double work_ahead_seconds = 0.006;
// Time a frame lends to turning pictures into textures (a slice of rows at least).
constexpr double upload_seconds = 0.004;
// Rows of a picture go into its texture a slice at a time of about this many pixels.
constexpr int upload_slice_pixels = 128 * 1024;
// A screenshot reads the frame this many rows at a time.
constexpr int screenshot_rows = 32;
// The side of the window's icon in pixels: what docks and window lists show, drawn sharp.
constexpr int window_icon_pixels = 64;

const char* const no_display =
    "no display found (DISPLAY and WAYLAND_DISPLAY are unset): run on a desktop, or use --headless";

bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

// SDL's video drivers that open no window anyone can see.
bool windowless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

bool desktop() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Without a desktop SDL falls back to its offscreen driver and the game would run unseen: refuse
// before SDL starts. A windowless driver named in SDL_VIDEODRIVER is refused too (--headless is
// the way to run without a window); any other driver named there (a console one, say) is tried.
void check_display() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool chosen = asked && *asked;
    if (chosen && windowless(asked)) {
        if (!desktop()) throw std::runtime_error(no_display);
        throw std::runtime_error("the video driver \"" + std::string(asked) +
                                 "\" shows no window (SDL_VIDEODRIVER is set): unset it, or use --headless");
    }
    if (!chosen && window_needs_desktop() && !desktop()) throw std::runtime_error(no_display);
}

// The picture an item is drawn from: at the pixels it covers, times `shrink` (below 1 when the
// frame's pictures would not fit the budget), and never longer than twice the output's longer
// side, of which at most a part shows.
PictureKey key_of(const DrawItem& item, Vec2 s, Vec2 out, float shrink) {
    float pixels = std::max(item.pixel_size.x * s.x, item.pixel_size.y * s.y) * shrink;
    return picture_key(*item.image, std::min(pixels, 2 * std::max(out.x, out.y)));
}

// Seconds since `start`, a reading of SDL's performance counter.
double seconds_since(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

std::size_t surface_bytes(const SDL_Surface* s) {
    return static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4;
}

} // namespace

SdlWindow::SdlWindow(const SdlOptions& options, LogQueue& log) : options_(options), log_(log) {
    if (options.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer draws straight into the offscreen framebuffer; without this SDL
        // would first try a GL-backed one, which loads (and leaks in) the system's EGL drivers.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // A touch arrives once, as a finger; a mouse press is never also a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL marks where each wait's events end and stops the next poll there: input that woke a
    // sleeping loop would then wait a frame more to be seen.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    // SDL reads the window class from the environment, where one already set wins.
    if (!options.window_class.empty())
        for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
            SDL_setenv(variable, options.window_class.c_str(), 0);
    if (!options.headless) {
        check_display();
        // A window whose frame stays after a present draws only what changed, straight into it.
        prefer_contexts_that_keep_frames();
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
    if (!options.headless && windowless(SDL_GetCurrentVideoDriver())) {
        // Every driver with a window failed (a display that is gone, say) and SDL fell back.
        SDL_Quit();
        std::string where;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (set(variable) && where.empty())
                where = std::string(" ") + variable + "=\"" + std::getenv(variable) + "\"";
        throw std::runtime_error("no window could be opened on the display" + where +
                                 ": run on a desktop, or use --headless");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
    // The renderer draws with WebGL: a window made without it would be made again for the
    // renderer, and each new size of a canvas that has its context costs a new drawing buffer.
    flags |= SDL_WINDOW_OPENGL;
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("no window: " + why);
    }
    // Watched from its first renderer on (make_renderer): there is no context before it.
    context_ = make_context_watch();
    pictures_ = PictureMaker::make(options.assets, PictureMaker::default_workers());
    // Nothing is made ahead for later scenes until the loop has turned once after the first frame.
    pictures_->hold_later(true);
}

SdlWindow::~SdlWindow() {
    clear_textures();
    pictures_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_Quit();
}

Vec2 SdlWindow::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Drawable pixels per window pixel (above 1 on high-DPI screens).
Vec2 SdlWindow::pixel_scale() const {
    int ow = 0, oh = 0;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    else
        window_pixels(ow, oh);
    Vec2 win = size();
    if (win.x <= 0 || win.y <= 0) return {1, 1};
    return {static_cast<float>(ow) / win.x, static_cast<float>(oh) / win.y};
}

// The window's size in drawable pixels, known before there is a renderer.
void SdlWindow::window_pixels(int& w, int& h) const {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
    SDL_GetWindowSize(window_, &w, &h);
#endif
}

void SdlWindow::make_renderer() {
    if (renderer_) return;
    if (!options_.headless)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
    context_->watch();
}

void SdlWindow::clear_textures() {
    while (!textures_.empty())
        drop(textures_.begin());
    item_textures_.clear();
    composed_.release();
    texture_bytes_ = 0;
    shrink_ = 1;
    ahead_.clear();
    coming_.clear();
    first_.clear(); // their sizes are stale: the first frame makes what it draws
    first_waiting_ = false;
    pictures_->forget();
}

// Lets a texture go, and the picture it is being filled from.
void SdlWindow::drop(TextureSlot slot) {
    Texture& t = slot->second;
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.filling) SDL_DestroyTexture(t.filling);
    if (t.surface) SDL_FreeSurface(t.surface);
    texture_bytes_ -= t.bytes;
    std::erase(uploading_, slot);
    if (!t.made) pictures_->drop(slot->first);
    textures_.erase(slot);
}

Vec2 SdlWindow::output_pixels() const {
    Vec2 s = pixel_scale(), win = size();
    return {win.x * s.x, win.y * s.y};
}

// Past the budget, the textures least recently drawn go (never one this frame draws); when this
// frame's own pictures are over it, the next frames ask for them smaller.
void SdlWindow::keep_to_budget() {
    std::size_t frame_bytes = 0;
    for (auto& [key, t] : textures_)
        if (t.drawn == frame_) frame_bytes += t.bytes;
    while (texture_bytes_ > options_.picture_budget_bytes) {
        auto oldest = least_recently_drawn(true);
        if (oldest == textures_.end()) break;
        drop(oldest);
    }
    if (frame_bytes > options_.picture_budget_bytes) {
        // A picture's bytes grow with the square of its side.
        shrink_ *= 0.95f * std::sqrt(static_cast<float>(options_.picture_budget_bytes) /
                                     static_cast<float>(frame_bytes));
        if (!said_over_budget_)
            log_.say("pictures: a frame needs " + std::to_string(frame_bytes >> 20) +
                     " MB of them, over the budget of " +
                     std::to_string(options_.picture_budget_bytes >> 20) + " MB: they are made smaller");
        said_over_budget_ = true;
    }
}

// The graphics context came back: a new window too, since SDL's input listeners on the canvas went
// with the old context, and the textures again from the pictures.
void SdlWindow::remake_window() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Uint32 flags = SDL_GetWindowFlags(window_) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    clear_textures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_)
        throw std::runtime_error(std::string("no window after the WebGL context came back: ") +
                                 SDL_GetError());
    make_renderer();
    context_->remade();
}

// Pictures asked for soon go to the maker at once. Those asked for later wait here, in order, and
// go to it while they fit beside the textures off screen, within
// SdlOptions::off_screen_budget_bytes (unless the maker holds them itself: the browser's decoder
// keeps them outside the program). The other scenes' openings come first; what does not fit is
// made when drawn, a few frames later.
void SdlWindow::prefetch(const std::vector<DrawItem>& items, bool soon) {
    Vec2 s = pixel_scale(), out = output_pixels();
    for (const DrawItem& item : items) {
        if (!item.image || item.alpha <= 0) continue;
        PictureKey key = key_of(item, s, out, shrink_);
        if (sweeping_) wanted_.insert(key);
        if (textures_.count(key)) continue;
        if (soon && spread_ && !presented_) {
            add_first(key);
            continue;
        }
        if (soon || !pictures_->textures_ahead()) {
            pictures_->request(key, !soon);
            continue;
        }
        if (std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.key == key; })) continue;
        // The pixels it covers, at the size asked for.
        float scale =
            static_cast<float>(key.size) / std::max({item.pixel_size.x * s.x, item.pixel_size.y * s.y, 1.0f});
        double w = item.pixel_size.x * s.x * scale, h = item.pixel_size.y * s.y * scale;
        auto bytes =
            key.size > 0 ? static_cast<std::size_t>(std::ceil(w) * std::ceil(h) * 4) : std::size_t{0};
        ahead_.push_back({key, bytes, false});
    }
    if (settled()) ask_ahead();
}

void SdlWindow::spread_first_frame() {
    spread_ = true;
    // Only the first scene is built yet: what is made ahead now is its pictures.
    pictures_->hold_later(false);
}

// A picture of a spread start's first frame, made ahead as later ones are.
void SdlWindow::add_first(const PictureKey& key) {
    if (std::find(first_.begin(), first_.end(), key) != first_.end()) return;
    pictures_->request(key, true);
    first_.push_back(key);
}

bool SdlWindow::first_pictures_in(const std::vector<DrawItem>& items) {
    first_waiting_ = false;
    Vec2 s = pixel_scale(), out = output_pixels();
    for (const DrawItem& item : items) {
        if (!item.image || item.alpha <= 0) continue;
        PictureKey key = key_of(item, s, out, shrink_);
        if (auto slot = textures_.find(key); slot != textures_.end() && slot->second.made) continue;
        first_waiting_ = true;
        add_first(key);
    }
    return !first_waiting_;
}

// Within the frame's shares, as between frames once the first is shown: pictures made ahead, then
// textures filled a slice of rows at a time.
std::pair<std::size_t, std::size_t> SdlWindow::make_first_pictures() {
    auto made = [&](const PictureKey& key) {
        auto slot = textures_.find(key);
        return slot != textures_.end() && slot->second.made;
    };
    if (renderer_ && !presented_ && !context_->lost()) {
        pictures_->work_ahead(work_ahead_seconds);
        const Uint64 start = SDL_GetPerformanceCounter();
        for (bool stepped = false; !stepped || seconds_since(start) < upload_seconds; stepped = true) {
            auto next = std::find_if(first_.begin(), first_.end(), [&](const PictureKey& key) {
                auto slot = textures_.find(key);
                return slot != textures_.end() ? !slot->second.made : pictures_->ready(key);
            });
            if (next == first_.end()) break;
            TextureSlot slot = textures_.try_emplace(*next).first;
            if (slot->second.filling)
                upload_rows(slot, false);
            else
                begin_upload(slot);
        }
    }
    auto done = static_cast<std::size_t>(std::count_if(first_.begin(), first_.end(), made));
    if (first_waiting_ && done == first_.size()) {
        first_waiting_ = false;
        draw(last_frame_);
    }
    return {done, first_.size()};
}

// Hands pictures asked for later to the maker while they fit beside the textures off screen.
void SdlWindow::ask_ahead() {
    std::size_t held = off_screen_bytes();
    for (const Ahead& a : ahead_)
        if (a.asked) held += a.bytes;
    for (Ahead& a : ahead_)
        if (!a.asked && held + a.bytes <= options_.off_screen_budget_bytes) {
            pictures_->request(a.key, true);
            a.asked = true;
            held += a.bytes;
        }
}

void SdlWindow::draw(const std::vector<DrawItem>& items) {
    last_frame_ = items;
    present_seconds_ = 0;
    Vec2 win = size();
    if (win.x <= 0 || win.y <= 0) return; // minimised
    if (context_->back()) remake_window();
    if (context_->lost()) return;
    // A spread start's first frame waits for pictures it draws that its scene's opening did not
    // show (a prompt shown from the first frame on, say): make_first_pictures() draws it.
    if (spread_ && !presented_ && !first_pictures_in(items)) return;
    render(items);
    Uint64 before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer_);
    presented_ = true;
    stale_ = false;
    ++frames_shown_;
    present_seconds_ = seconds_since(before);
}

void SdlWindow::between_frames() {
    present_seconds_ = 0;
    if (!settled()) return;
    ask_ahead();
    // A frame that builds a new scene has work enough: textures wait for the next.
    if (sweeping_) return;
    pictures_->work_ahead(work_ahead_seconds);
    upload(upload_seconds);
}

void SdlWindow::turned() {
    if (!presented_ || turns_ >= 2 || ++turns_ < 2) return;
    pictures_->hold_later(false);
    ask_ahead();
    set_icon();
}

// The window's icon, which no frame needs: set once the loop is settled.
void SdlWindow::set_icon() {
    if (options_.window_icon_svg.empty() || options_.headless) return;
    SDL_Surface* icon = svg_from_text(options_.window_icon_svg, window_icon_pixels, window_icon_pixels);
    if (icon) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    } else {
        log_.say(std::string("the window's icon could not be drawn: ") + SDL_GetError());
    }
}

bool SdlWindow::busy() const {
    if (!presented_) return false;
    if (turns_ < 2 || pictures_->working_ahead() || !coming_.empty() || !uploading_.empty()) return true;
    return std::any_of(ahead_.begin(), ahead_.end(), [](const Ahead& a) { return a.asked; });
}

bool SdlWindow::waits_for_pictures() const {
    return options_.wait_for_pictures || waiting_ || !presented_ || !pictures_->in_background();
}

// Turns made pictures into textures within `seconds` (one step at least).
void SdlWindow::upload(double seconds) {
    if (!renderer_) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    for (bool stepped = false; (!stepped || seconds_since(start) < seconds) && upload_step();)
        stepped = true;
}

// One step: a slice of a texture being filled (one a frame drew first), else the start of the next
// picture made, those drawn before they were made before those asked for ahead. False when there
// is nothing to do.
bool SdlWindow::upload_step() {
    if (!uploading_.empty()) {
        auto drawn = std::find_if(uploading_.begin(), uploading_.end(),
                                  [](TextureSlot t) { return t->second.needed; });
        upload_rows(drawn != uploading_.end() ? *drawn : uploading_.front(), false);
        return true;
    }
    while (!coming_.empty()) {
        auto slot = textures_.find(coming_.front());
        if (slot == textures_.end() || slot->second.made || slot->second.filling) {
            coming_.pop_front();
            continue;
        }
        break;
    }
    for (auto it = coming_.begin(); it != coming_.end(); ++it)
        if (pictures_->ready(*it)) {
            TextureSlot slot = textures_.find(*it);
            coming_.erase(it);
            if (slot != textures_.end()) begin_upload(slot);
            return true;
        }
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (textures_.count(it->key)) {
            ahead_.erase(it);
            return true;
        }
        if (it->asked && pictures_->ready(it->key)) {
            PictureKey key = it->key;
            ahead_.erase(it);
            begin_upload(textures_.try_emplace(key).first);
            return true;
        }
    }
    return false;
}

void SdlWindow::begin_upload(TextureSlot slot) {
    Texture& t = slot->second;
    std::string error;
    SDL_Surface* surface = pictures_->take(slot->first, error);
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) error = SDL_GetError();
    }
    SDL_Texture* tex = surface ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                                   SDL_TEXTUREACCESS_STATIC, surface->w, surface->h)
                               : nullptr;
    if (!tex) {
        log_.say("image \"" + slot->first.path +
                 "\" could not be drawn: " + (surface ? SDL_GetError() : error));
        if (surface) SDL_FreeSurface(surface);
        t.made = true;
        return;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    t.filling = tex;
    t.surface = surface;
    t.rows = 0;
    t.bytes = surface_bytes(surface);
    texture_bytes_ += t.bytes;
    uploading_.push_back(slot);
}

void SdlWindow::upload_rows(TextureSlot slot, bool whole) {
    Texture& t = slot->second;
    SDL_Surface* s = t.surface;
    int rows =
        whole ? s->h - t.rows : std::min(s->h - t.rows, std::max(1, upload_slice_pixels / std::max(s->w, 1)));
    SDL_Rect band{0, t.rows, s->w, rows};
    SDL_UpdateTexture(t.filling, &band, static_cast<const Uint8*>(s->pixels) + t.rows * s->pitch, s->pitch);
    t.rows += rows;
    if (t.rows >= s->h) finish_upload(slot);
}

// The texture is whole: drawn from now on (by the next frame too, when a frame drew it before),
// its mask is taken and the picture goes.
void SdlWindow::finish_upload(TextureSlot slot) {
    Texture& t = slot->second;
    masks_.note(slot->first.path, t.surface);
    SDL_FreeSurface(t.surface);
    t.surface = nullptr;
    t.texture = std::exchange(t.filling, nullptr);
    t.made = true;
    if (t.needed) stale_ = true;
    std::erase(uploading_, slot);
}

void SdlWindow::make_now(TextureSlot slot) {
    Texture& t = slot->second;
    if (t.made) return;
    if (!t.filling) {
        pictures_->request(slot->first);
        begin_upload(slot);
    }
    if (t.filling) upload_rows(slot, true);
    t.needed = false; // drawn by the frame that waited for it
}

bool SdlWindow::resize(int width, int height, std::string& error) {
    SDL_SetWindowSize(window_, width, height);
    Vec2 now = size();
    if (now.x != static_cast<float>(width) || now.y != static_cast<float>(height)) {
        error = "the window stays " + std::to_string(static_cast<int>(now.x)) + "x" +
                std::to_string(static_cast<int>(now.y));
        return false;
    }
    clear_textures();
    return true;
}

// Gives every picture of the frame a texture. Those not made yet are asked for together (made
// side by side on the workers); a frame that waits for its pictures then makes them into textures
// here, where the renderer lives, while one that does not draws them from the frame after they come.
void SdlWindow::make_textures(const std::vector<DrawItem>& items, Vec2 s) {
    item_textures_.clear();
    ++frame_;
    Vec2 out = output_pixels();
    bool wait = waits_for_pictures();
    std::vector<TextureSlot> missing;
    for (const DrawItem& item : items) {
        if (!item.image || item.alpha <= 0) {
            item_textures_.push_back(textures_.end());
            continue;
        }
        auto [slot, fresh] = textures_.try_emplace(key_of(item, s, out, shrink_), Texture{});
        item_textures_.push_back(slot);
        slot->second.drawn = frame_;
        if (slot->second.made) continue;
        if (!slot->second.needed && !slot->second.filling) {
            pictures_->request(slot->first);
            if (!wait) coming_.push_back(slot->first);
        }
        slot->second.needed = true;
        missing.push_back(slot);
    }
    make_renderer();
    if (wait)
        for (TextureSlot slot : missing)
            make_now(slot);
    keep_to_budget();
    let_idle_go();
}

// Past SdlOptions::off_screen_budget_bytes, textures this frame does not draw go: first those made
// ahead and never drawn (a guess, asked for while there was room), then the least recently drawn
// (a picture shown again is the likelier one). Each is made again when it is drawn again.
void SdlWindow::let_idle_go() {
    std::size_t held = off_screen_bytes();
    while (held > options_.off_screen_budget_bytes) {
        auto oldest = least_recently_drawn(true);
        if (oldest == textures_.end()) break;
        held -= oldest->second.bytes;
        drop(oldest);
    }
}

std::size_t SdlWindow::off_screen_bytes() const {
    std::size_t held = 0;
    for (const auto& [key, t] : textures_)
        if (t.drawn != frame_) held += t.bytes;
    return held;
}

// The texture drawn longest ago, not by this frame; `ahead_too`: those made ahead and never drawn
// count too (as the oldest of all). end() when there is none.
SdlWindow::TextureSlot SdlWindow::least_recently_drawn(bool ahead_too) {
    auto oldest = textures_.end();
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.drawn != frame_ && (ahead_too || it->second.drawn != 0) &&
            (oldest == textures_.end() || it->second.drawn < oldest->second.drawn))
            oldest = it;
    return oldest;
}

void SdlWindow::lose_textures(bool every) {
    if (every)
        clear_textures();
    else
        composed_.forget();
    stale_ = true;
}

void SdlWindow::scene_changed() {
    sweeping_ = true;
    wanted_.clear();
}

// After a new scene's first frame: what it neither draws now nor asked for ahead goes.
void SdlWindow::sweep_gone_scene() {
    if (!sweeping_) return;
    for (const TextureSlot& slot : item_textures_)
        if (slot != textures_.end()) wanted_.insert(slot->first);
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        if (!wanted_.count(it->first)) drop(it);
        it = next;
    }
    for (const Ahead& a : ahead_)
        if (a.asked && !wanted_.count(a.key)) pictures_->drop(a.key);
    std::erase_if(ahead_, [&](const Ahead& a) { return !wanted_.count(a.key); });
    sweeping_ = false;
    wanted_.clear();
}

void SdlWindow::render(const std::vector<DrawItem>& items) {
    Vec2 s = pixel_scale();
    make_textures(items, s);
    sweep_gone_scene();
    draw_pictures(items, s);
}

// The frame's pictures, over the background: into the kept frame where it changed and copied from
// there, or drawn whole where the renderer cannot draw into a texture (or is told not to).
void SdlWindow::draw_pictures(const std::vector<DrawItem>& items, Vec2 s) {
    static const SDL_Color background{253, 236, 242, 255}; // soft pastel pink
    static const float us[4] = {0, 1, 1, 0};
    static const float vs[4] = {0, 0, 1, 1};
    quads_.clear();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DrawItem& item = items[k];
        if (item_textures_[k] == textures_.end() || !item_textures_[k]->second.texture) continue;
        Quad& q = quads_.emplace_back();
        q.key = &item_textures_[k]->first;
        q.texture = item_textures_[k]->second.texture;
        auto a = static_cast<Uint8>(std::clamp(item.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
        for (int i = 0; i < 4; ++i) {
            q.v[i].position = {item.corners[i].x * s.x, item.corners[i].y * s.y};
            q.v[i].color = {255, 255, 255, a};
            q.v[i].tex_coord = {us[i], vs[i]};
        }
    }
    SDL_RendererInfo info{};
    bool software = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // SDL's software renderer (headless runs) draws every frame whole (composed_frame.h says why).
    if (options_.compose && !software && presented_ &&
        composed_.draw(renderer_, quads_, background, context_->keeps_frame()))
        return;
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
    SDL_RenderClear(renderer_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    Vec2 out{static_cast<float>(ow), static_cast<float>(oh)};
    for (const Quad& q : quads_)
        draw_quad(renderer_, q.texture, q.v, out, software);
}

bool SdlWindow::screenshot(const std::string& file, std::string& error) {
    // A picture shows every picture of the frame, made now if need be.
    waiting_ = true;
    render(last_frame_);
    waiting_ = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    // A band of rows at a time, straight into the picture: read whole, the renderer would first
    // copy the frame into a buffer of its own as large as the picture.
    bool ok = true;
    for (int y = 0; ok && y < h; y += screenshot_rows) {
        SDL_Rect band{0, y, w, std::min(screenshot_rows, h - y)};
        ok = SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_RGBA32,
                                  static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                                  surface->pitch) == 0;
    }
    if (!ok)
        error = SDL_GetError();
    else if (SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb"); !out) {
        error = SDL_GetError();
        ok = false;
    } else {
        // A full disk may show only when the file is closed: that is checked too.
        bool saved = IMG_SavePNG_RW(surface, out, 0) == 0;
        if (!saved) error = IMG_GetError();
        if (SDL_RWclose(out) != 0 && saved) error = SDL_GetError();
        ok = saved && error.empty();
    }
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
