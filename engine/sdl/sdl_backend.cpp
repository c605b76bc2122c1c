#include "engine/sdl/sdl_backend.h"

#include "engine/sdl/alpha_masks.h"
#include "engine/sdl/pictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define DOLLROOM_DESKTOP_LINUX 1
#endif

namespace engine {

namespace {

// The touch device that scripted finger events claim to come from.
constexpr SDL_TouchID script_touch = 0x444f4c4c;
constexpr int first_channels = 32;
constexpr int max_channels = 256;
// SDL's dummy sound driver plays nothing: its thread sleeps a buffer's length each turn, and
// closing the device waits for that thread (about 60 ms with 1024 frames, most of a quick run's
// exit; 6 ms with 128). With nothing to be heard behind it, a small buffer costs nothing.
constexpr int dummy_chunk = 128;
// Time a frame lends to making pictures ahead of need where no worker threads do it (the browser).
constexpr double work_ahead_seconds = 0.006;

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
#ifdef DOLLROOM_DESKTOP_LINUX
    if (!chosen && !desktop()) throw std::runtime_error(no_display);
#endif
}

// The audio drivers worth trying for a real device: not SDL's file writer or its silence, and on
// Linux not sndio, which there is ALSA again and reports its own failure on stderr.
bool platform_sound(const std::string& driver) {
    if (driver == "disk" || driver == "dummy") return false;
#ifdef DOLLROOM_DESKTOP_LINUX
    if (driver == "sndio") return false;
#endif
    return true;
}

#ifdef DOLLROOM_DESKTOP_LINUX
void say_nothing(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA reports every device it fails to open with lines of its own on stderr; the one line that
// matters is ours. SDL loads the library itself, so the handler is set through the same copy.
void quiet_alsa() {
#ifdef DOLLROOM_DESKTOP_LINUX
    // Kept loaded: SDL's own dlopen of it later must find the handler in place.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set_handler(say_nothing);
#endif
}

// Whether a quad reaches further than a window's size beyond the window (w x h drawable pixels).
bool far_outside(const SDL_Vertex (&v)[4], float w, float h) {
    for (const SDL_Vertex& p : v)
        if (!(p.position.x >= -w && p.position.x <= 2 * w && p.position.y >= -h && p.position.y <= 2 * h))
            return true;
    return false;
}

// The part of a quad inside the window, as a convex outline of up to 8 corners with their
// texture coordinates (Sutherland-Hodgman against each edge); returns the corner count. An item
// drawn far larger than the window is drawn as this part, so the renderer never sizes a buffer
// by the whole item (the software one would ask for gigabytes).
int clip_to_window(const SDL_Vertex (&quad)[4], float w, float h, SDL_Vertex (&out)[8]) {
    SDL_Vertex poly[8], next[8];
    int n = 4;
    std::copy(quad, quad + 4, poly);
    // Each edge as (axis, limit, keep below): x >= 0, x <= w, y >= 0, y <= h.
    const struct {
        bool y;
        float limit;
        bool below;
    } edges[4] = {{false, 0, false}, {false, w, true}, {true, 0, false}, {true, h, true}};
    for (const auto& e : edges) {
        auto at = [&](const SDL_Vertex& p) { return e.y ? p.position.y : p.position.x; };
        auto inside = [&](const SDL_Vertex& p) { return e.below ? at(p) <= e.limit : at(p) >= e.limit; };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const SDL_Vertex& a = poly[i];
            const SDL_Vertex& b = poly[(i + 1) % n];
            if (inside(a)) next[m++] = a;
            if (inside(a) != inside(b)) {
                float t = (e.limit - at(a)) / (at(b) - at(a));
                SDL_Vertex c = a;
                c.position = {a.position.x + t * (b.position.x - a.position.x),
                              a.position.y + t * (b.position.y - a.position.y)};
                c.tex_coord = {a.tex_coord.x + t * (b.tex_coord.x - a.tex_coord.x),
                               a.tex_coord.y + t * (b.tex_coord.y - a.tex_coord.y)};
                next[m++] = c;
            }
        }
        n = m;
        std::copy(next, next + n, poly);
    }
    std::copy(poly, poly + n, out);
    return n;
}

} // namespace

struct SdlBackend::Impl {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Uint32 cancel_event = 0;
    bool audio = false;
    bool quit = false;

    std::function<void(const std::string&)> log;
    std::function<void(bool)> lifecycle;
    std::vector<std::string> pending_log;
    std::vector<std::string> urls;
    std::size_t not_queued = 0; // injected events SDL refused since the last poll
    std::string not_queued_why;

    std::unique_ptr<PictureMaker> pictures;
    std::map<PictureKey, SDL_Texture*> textures; // null: tried and failed (reported once)
    using TextureSlot = std::map<PictureKey, SDL_Texture*>::iterator;
    std::vector<TextureSlot> item_textures; // each item's entry in textures (end(): not drawn)
    AlphaMasks masks;                       // where each picture made so far is drawn, for hit testing
    std::vector<DrawItem> last_frame;
    double present_seconds = 0;
    bool presented = false; // a frame has been shown

    std::map<std::string, Mix_Chunk*> chunks; // null: tried and failed (reported once)
    std::vector<int> channel_voice;           // voice id playing on each mixer channel, 0 for none
    std::vector<int> held;                    // channels pause_all() stopped
    int next_voice = 1;

    // The sound device: the driver asked for (options, dummy when headless, SDL_AUDIODRIVER), else
    // each of the platform's drivers in SDL's order until one opens. None: one line, and the game
    // plays on muted (sounds are still reported to the world's sinks, which never see the device).
    bool open_audio() {
        std::vector<std::string> drivers;
        if (!options.audio_driver.empty())
            drivers.push_back(options.audio_driver);
        else if (options.headless)
            drivers.emplace_back("dummy");
        else if (set("SDL_AUDIODRIVER"))
            drivers.emplace_back(std::getenv("SDL_AUDIODRIVER"));
        else
            for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
                if (std::string d = SDL_GetAudioDriver(i); platform_sound(d)) drivers.push_back(d);
        if (std::find(drivers.begin(), drivers.end(), "alsa") != drivers.end()) quiet_alsa();
        Mix_Init(MIX_INIT_OGG);
        for (const std::string& driver : drivers) {
            // Each try names its driver over any earlier one.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
            if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, driver == "dummy" ? dummy_chunk : 1024) == 0) {
                audio = true;
                channel_voice.assign(static_cast<std::size_t>(Mix_AllocateChannels(first_channels)), 0);
                return true;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return false;
    }

    // Whether the sound device has been tried. SDL's hints and subsystems are not safe to use from
    // two threads, so the device is opened on this thread; in a window, which may take a tenth of
    // a second, at the start of the frame after the first is on screen (or at the first sound).
    bool audio_tried = false;

    void try_audio() {
        if (audio_tried) return;
        audio_tried = true;
        if (!open_audio()) say("no sound device: playing without sound");
    }

    void say(const std::string& line) {
        if (log)
            log(line);
        else
            pending_log.push_back(line);
    }

    Vec2 window_size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    // Drawable pixels per window pixel (above 1 on high-DPI screens).
    Vec2 pixel_scale() const {
        int ow = 0, oh = 0;
        if (renderer)
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
        else
            window_pixels(ow, oh);
        Vec2 win = window_size();
        if (win.x <= 0 || win.y <= 0) return {1, 1};
        return {static_cast<float>(ow) / win.x, static_cast<float>(oh) / win.y};
    }

    // The window's size in drawable pixels, known before there is a renderer.
    void window_pixels(int& w, int& h) const {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        SDL_GetWindowSizeInPixels(window, &w, &h);
#else
        SDL_GetWindowSize(window, &w, &h);
#endif
    }

    // Throws when there is no renderer to be had.
    void make_renderer() {
        if (renderer) return;
        if (!options.headless)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
    }

    void clear_textures() {
        for (auto& [key, tex] : textures)
            if (tex) SDL_DestroyTexture(tex);
        textures.clear();
        item_textures.clear();
        pictures->forget();
    }

#ifdef __EMSCRIPTEN__
    // The browser may take the WebGL context away (iOS does, from pages in the background).
    // Refusing the loss's default lets the browser give it back. Nothing is drawn meanwhile; on its
    // return every GPU object is gone, so the window and its renderer are made again, and the
    // textures again from the pictures.
    bool context_lost = false;
    bool context_back = false;

    static EM_BOOL on_context_lost(int, const void*, void* impl) {
        static_cast<Impl*>(impl)->context_lost = true;
        return EM_TRUE;
    }

    static EM_BOOL on_context_restored(int, const void*, void* impl) {
        static_cast<Impl*>(impl)->context_back = true;
        return EM_TRUE;
    }

    // Again after every new renderer: deleting a GL context drops every listener of its canvas.
    void watch_context() {
        emscripten_set_webglcontextlost_callback("#canvas", this, EM_FALSE, on_context_lost);
        emscripten_set_webglcontextrestored_callback("#canvas", this, EM_FALSE, on_context_restored);
    }

    // A new window too, since SDL's input listeners on the canvas went with the old context.
    void remake_window() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        Uint32 flags = SDL_GetWindowFlags(window) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        clear_textures();
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_DestroyWindow(window);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags);
        if (!window)
            throw std::runtime_error(std::string("no window after the WebGL context came back: ") +
                                     SDL_GetError());
        make_renderer();
        watch_context();
        context_lost = context_back = false;
    }
#endif

    static PictureKey key_of(const DrawItem& item, Vec2 s) {
        return picture_key(*item.image, std::max(item.pixel_size.x * s.x, item.pixel_size.y * s.y));
    }

    // Gives every picture of the frame a texture: the missing ones are asked for together (made
    // side by side on the workers), then turned into textures here, where the renderer lives.
    void make_textures(const std::vector<DrawItem>& items, Vec2 s) {
        item_textures.clear();
        std::vector<TextureSlot> missing;
        for (const DrawItem& item : items) {
            if (!item.image || item.alpha <= 0) {
                item_textures.push_back(textures.end());
                continue;
            }
            auto [slot, fresh] = textures.try_emplace(key_of(item, s), nullptr);
            item_textures.push_back(slot);
            if (!fresh) continue;
            pictures->request(slot->first);
            missing.push_back(slot);
        }
        make_renderer();
        for (TextureSlot slot : missing) {
            const PictureKey& key = slot->first;
            std::string error;
            SDL_Surface* surface = pictures->take(key, error);
            if (surface) masks.note(key.path, surface);
            SDL_Texture* tex = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
            if (surface) SDL_FreeSurface(surface);
            if (tex)
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            else
                say("image \"" + key.path + "\" could not be drawn: " + (surface ? SDL_GetError() : error));
            slot->second = tex;
        }
    }

    void render(const std::vector<DrawItem>& items) {
        Vec2 s = pixel_scale();
        make_textures(items, s);
        SDL_SetRenderDrawColor(renderer, 253, 236, 242, 255); // soft pastel pink
        SDL_RenderClear(renderer);
        static const float us[4] = {0, 1, 1, 0};
        static const float vs[4] = {0, 0, 1, 1};
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Vec2 out{static_cast<float>(ow), static_cast<float>(oh)};
        for (std::size_t k = 0; k < items.size(); ++k) {
            const DrawItem& item = items[k];
            if (item_textures[k] == textures.end()) continue;
            SDL_Texture* tex = item_textures[k]->second;
            if (!tex) continue;
            auto a = static_cast<Uint8>(std::clamp(item.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                v[i].position = {item.corners[i].x * s.x, item.corners[i].y * s.y};
                v[i].color = {255, 255, 255, a};
                v[i].tex_coord = {us[i], vs[i]};
            }
            if (!far_outside(v, out.x, out.y)) {
                SDL_RenderGeometry(renderer, tex, v, 4, indices, 6);
                continue;
            }
            SDL_Vertex part[8];
            int n = clip_to_window(v, out.x, out.y, part);
            int fan[18];
            for (int i = 1; i + 1 < n; ++i) {
                fan[3 * i - 3] = 0;
                fan[3 * i - 2] = i;
                fan[3 * i - 1] = i + 1;
            }
            if (n >= 3) SDL_RenderGeometry(renderer, tex, part, n, fan, 3 * (n - 2));
        }
    }

    int channel_of(int voice) const {
        if (voice <= 0) return -1;
        for (std::size_t ch = 0; ch < channel_voice.size(); ++ch)
            if (channel_voice[ch] == voice) return static_cast<int>(ch);
        return -1;
    }

    Mix_Chunk* chunk(const std::string& path) {
        if (auto it = chunks.find(path); it != chunks.end()) return it->second;
        std::string file = options.assets.empty() ? path : options.assets + "/" + path;
        Mix_Chunk* c = nullptr;
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) c = Mix_LoadWAV_RW(rw, 1);
        if (!c) say("sound \"" + path + "\" could not be loaded: " + Mix_GetError());
        chunks.emplace(path, c);
        return c;
    }

    // Turns one SDL event into input; false for events the game does not see.
    bool translate(const SDL_Event& ev, InputEvent& out) const {
        Vec2 win = window_size();
        switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL's mouse copies of touches: the finger events already tell the game.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
            out.kind =
                ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::mouse_down : InputEvent::Kind::mouse_up;
            out.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.kind = InputEvent::Kind::mouse_move;
            out.position = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.kind = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::finger_down
                       : ev.type == SDL_FINGERUP ? InputEvent::Kind::finger_up
                                                 : InputEvent::Kind::finger_move;
            out.finger = ev.tfinger.fingerId;
            out.position = {ev.tfinger.x * win.x, ev.tfinger.y * win.y};
            return true;
        default:
            if (cancel_event != 0 && ev.type == cancel_event) {
                out.kind = InputEvent::Kind::finger_cancel;
                std::int64_t id = 0;
                std::memcpy(&id, &ev.user.data1, std::min(sizeof id, sizeof ev.user.data1));
                out.finger = id;
                return true;
            }
            return false;
        }
    }
};

SdlBackend::SdlBackend(const SdlOptions& options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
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
    if (!options.headless) check_display();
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
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!m.window) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("no window: " + why);
    }
#ifdef __EMSCRIPTEN__
    m.watch_context();
#endif
    m.pictures = PictureMaker::make(options.assets, PictureMaker::default_workers());
    // Nothing is made ahead for later scenes until the first frame is on screen.
    m.pictures->hold_later(true);
    m.cancel_event = SDL_RegisterEvents(1);
    if (m.cancel_event == static_cast<Uint32>(-1)) m.cancel_event = 0;

    // Headless runs need no graphics driver: the (dummy) device is opened at once.
    if (options.headless) m.try_audio();
}

SdlBackend::~SdlBackend() {
    Impl& m = *impl_;
    m.clear_textures();
    m.pictures.reset();
    if (m.audio) {
        Mix_HaltChannel(-1);
        for (auto& [path, c] : m.chunks)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    Mix_Quit();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    SDL_DestroyWindow(m.window);
    IMG_Quit();
    SDL_Quit();
}

void SdlBackend::poll(std::vector<InputEvent>& events, bool& quit) {
    Impl& m = *impl_;
    if (m.presented) m.try_audio();
    if (m.not_queued > 0) {
        m.say("input: " + std::to_string(m.not_queued) + " event(s) not queued: " + m.not_queued_why);
        m.not_queued = 0;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            m.quit = true;
            continue;
        }
        // A phone or tablet app sent to the background and brought back.
        if (ev.type == SDL_APP_WILLENTERBACKGROUND || ev.type == SDL_APP_DIDENTERFOREGROUND) {
            if (m.lifecycle) m.lifecycle(ev.type == SDL_APP_WILLENTERBACKGROUND);
            continue;
        }
        if (ev.type == SDL_WINDOWEVENT) {
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) m.quit = true;
            // New pixel sizes: vector art is rasterised afresh at the sizes now needed.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.clear_textures();
            continue;
        }
        InputEvent e;
        if (m.translate(ev, e)) events.push_back(e);
    }
    if (m.quit) quit = true;
}

Opacity SdlBackend::opacity(const std::string& image, Vec2 uv) const {
    return impl_->masks.at(image, uv);
}

Vec2 SdlBackend::screen_size() const {
    return impl_->window_size();
}

void SdlBackend::draw(const std::vector<DrawItem>& items) {
    Impl& m = *impl_;
    m.last_frame = items;
    m.present_seconds = 0;
    Vec2 win = m.window_size();
    if (win.x <= 0 || win.y <= 0) return; // minimised
#ifdef __EMSCRIPTEN__
    if (m.context_back) m.remake_window();
    if (m.context_lost) return;
#endif
    m.render(items);
    Uint64 before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(m.renderer);
    if (!m.presented) m.pictures->hold_later(false);
    m.presented = true;
    m.present_seconds = static_cast<double>(SDL_GetPerformanceCounter() - before) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    m.pictures->work_ahead(work_ahead_seconds);
}

void SdlBackend::open_renderer() {
    impl_->make_renderer();
}

void SdlBackend::prefetch(const std::vector<DrawItem>& items, bool soon) {
    Impl& m = *impl_;
    Vec2 s = m.pixel_scale();
    for (const DrawItem& item : items) {
        if (!item.image || item.alpha <= 0) continue;
        PictureKey key = m.key_of(item, s);
        if (!m.textures.count(key)) m.pictures->request(key, !soon);
    }
}

bool SdlBackend::open_url(const std::string& url) {
    Impl& m = *impl_;
    if (url.empty()) return false;
    if (m.options.headless) {
        m.urls.push_back(url);
        return true;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

int SdlBackend::start(const AudioClip& clip, bool loop, float volume) {
    Impl& m = *impl_;
    m.try_audio();
    if (!m.audio) return 0;
    Mix_Chunk* c = m.chunk(clip.path);
    if (!c) return 0;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    while (ch < 0 && static_cast<int>(m.channel_voice.size()) < max_channels) {
        // Every channel busy: open more rather than drop the sound.
        int n = Mix_AllocateChannels(static_cast<int>(m.channel_voice.size()) * 2);
        m.channel_voice.resize(static_cast<std::size_t>(n), 0);
        ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (ch < 0) return 0;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // Fresh ids for every start: a stale id never controls the channel's next sound.
    int voice = m.next_voice++;
    if (static_cast<std::size_t>(ch) >= m.channel_voice.size())
        m.channel_voice.resize(static_cast<std::size_t>(ch) + 1, 0);
    m.channel_voice[static_cast<std::size_t>(ch)] = voice;
    return voice;
}

void SdlBackend::pause(int voice) {
    if (int ch = impl_->channel_of(voice); ch >= 0) Mix_Pause(ch);
}

void SdlBackend::resume(int voice) {
    if (int ch = impl_->channel_of(voice); ch >= 0) Mix_Resume(ch);
}

void SdlBackend::stop(int voice) {
    if (int ch = impl_->channel_of(voice); ch >= 0) {
        Mix_HaltChannel(ch);
        impl_->channel_voice[static_cast<std::size_t>(ch)] = 0;
    }
}

bool SdlBackend::playing(int voice) const {
    int ch = impl_->channel_of(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlBackend::pause_all() {
    Impl& m = *impl_;
    if (!m.audio || !m.held.empty()) return;
    for (int ch = 0; ch < static_cast<int>(m.channel_voice.size()); ++ch)
        if (Mix_Playing(ch) && !Mix_Paused(ch)) {
            Mix_Pause(ch);
            m.held.push_back(ch);
        }
}

void SdlBackend::resume_all() {
    Impl& m = *impl_;
    for (int ch : m.held)
        Mix_Resume(ch);
    m.held.clear();
}

void SdlBackend::set_lifecycle(std::function<void(bool background)> lifecycle) {
    impl_->lifecycle = std::move(lifecycle);
}

void SdlBackend::set_log(std::function<void(const std::string&)> log) {
    Impl& m = *impl_;
    m.log = std::move(log);
    if (!m.log) return;
    for (auto& line : m.pending_log)
        m.log(line);
    m.pending_log.clear();
}

void SdlBackend::inject(const InputEvent& e) {
    Impl& m = *impl_;
    SDL_Event ev;
    SDL_zero(ev);
    Vec2 win = m.window_size();
    Uint32 window_id = SDL_GetWindowID(m.window);
    auto ix = static_cast<Sint32>(std::lround(e.position.x));
    auto iy = static_cast<Sint32>(std::lround(e.position.y));
    switch (e.kind) {
    case InputEvent::Kind::mouse_down:
    case InputEvent::Kind::mouse_up:
        ev.type = e.kind == InputEvent::Kind::mouse_down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = window_id;
        ev.button.which = 0;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = e.kind == InputEvent::Kind::mouse_down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = ix;
        ev.button.y = iy;
        break;
    case InputEvent::Kind::mouse_move:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = window_id;
        ev.motion.which = 0;
        ev.motion.x = ix;
        ev.motion.y = iy;
        break;
    case InputEvent::Kind::finger_down:
    case InputEvent::Kind::finger_move:
    case InputEvent::Kind::finger_up:
        ev.type = e.kind == InputEvent::Kind::finger_down ? SDL_FINGERDOWN
                  : e.kind == InputEvent::Kind::finger_up ? SDL_FINGERUP
                                                          : SDL_FINGERMOTION;
        ev.tfinger.touchId = script_touch;
        ev.tfinger.fingerId = e.finger;
        ev.tfinger.x = win.x > 0 ? e.position.x / win.x : 0;
        ev.tfinger.y = win.y > 0 ? e.position.y / win.y : 0;
        ev.tfinger.pressure = e.kind == InputEvent::Kind::finger_up ? 0.0f : 1.0f;
        ev.tfinger.windowID = window_id;
        break;
    case InputEvent::Kind::finger_cancel:
        if (m.cancel_event == 0) return;
        ev.type = m.cancel_event;
        ev.user.windowID = window_id;
        std::memcpy(&ev.user.data1, &e.finger, std::min(sizeof e.finger, sizeof ev.user.data1));
        break;
    }
    // A flood (SDL's queue holds 65535) is told once, at the next poll, with its count.
    if (SDL_PushEvent(&ev) < 0 && m.not_queued++ == 0) m.not_queued_why = SDL_GetError();
}

bool SdlBackend::resize(int width, int height, std::string& error) {
    SDL_SetWindowSize(impl_->window, width, height);
    Vec2 now = impl_->window_size();
    if (now.x != static_cast<float>(width) || now.y != static_cast<float>(height)) {
        error = "the window stays " + std::to_string(static_cast<int>(now.x)) + "x" +
                std::to_string(static_cast<int>(now.y));
        return false;
    }
    impl_->clear_textures();
    return true;
}

bool SdlBackend::screenshot(const std::string& file, std::string& error) {
    Impl& m = *impl_;
    m.render(m.last_frame);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                   surface->pitch) == 0;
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

const std::vector<std::string>& SdlBackend::recorded_urls() const {
    return impl_->urls;
}

bool SdlBackend::audio_open() const {
    impl_->try_audio();
    return impl_->audio;
}

double SdlBackend::last_present_seconds() const {
    return impl_->present_seconds;
}

} // namespace engine
