#include "engine/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

namespace engine {

namespace {

// The touch device that scripted finger events claim to come from.
constexpr SDL_TouchID script_touch = 0x444f4c4c;
// Vector art is rasterised at multiples of this many pixels, so that small size changes (a button
// scaling while held) reuse one texture.
constexpr int raster_bucket = 64;
constexpr int max_raster = 4096;
constexpr int first_channels = 32;
constexpr int max_channels = 256;

bool ends_with_svg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg";
}

int bucket_of(float pixels) {
    int needed = static_cast<int>(std::ceil(std::max(pixels, 1.0f)));
    int bucket = (needed + raster_bucket - 1) / raster_bucket * raster_bucket;
    return std::min(bucket, max_raster);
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
    std::vector<std::string> pending_log;
    std::vector<std::string> urls;

    struct TextureKey {
        std::string path;
        int bucket;
        bool operator<(const TextureKey& o) const {
            return std::tie(path, bucket) < std::tie(o.path, o.bucket);
        }
    };
    std::map<TextureKey, SDL_Texture*> textures; // null: tried and failed (reported once)
    std::vector<DrawItem> last_frame;

    std::map<std::string, Mix_Chunk*> chunks; // null: tried and failed (reported once)
    std::vector<int> channel_voice;           // voice id playing on each mixer channel, 0 for none
    int next_voice = 1;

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
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Vec2 win = window_size();
        if (win.x <= 0 || win.y <= 0) return {1, 1};
        return {static_cast<float>(ow) / win.x, static_cast<float>(oh) / win.y};
    }

    void clear_textures() {
        for (auto& [key, tex] : textures)
            if (tex) SDL_DestroyTexture(tex);
        textures.clear();
    }

    SDL_Texture* texture(const std::string& path, float pixels) {
        bool svg = ends_with_svg(path);
        TextureKey key{path, svg ? bucket_of(pixels) : 0};
        if (auto it = textures.find(key); it != textures.end()) return it->second;
        std::string file = options.assets.empty() ? path : options.assets + "/" + path;
        SDL_Surface* surface = nullptr;
        if (svg) {
            if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
                surface = IMG_LoadSizedSVG_RW(rw, key.bucket, key.bucket);
                SDL_RWclose(rw);
            }
        } else {
            surface = IMG_Load(file.c_str());
        }
        SDL_Texture* tex = nullptr;
        if (surface) {
            tex = SDL_CreateTextureFromSurface(renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (tex)
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        else
            say("image \"" + path + "\" could not be drawn: " + SDL_GetError());
        textures.emplace(std::move(key), tex);
        return tex;
    }

    void render(const std::vector<DrawItem>& items) {
        SDL_SetRenderDrawColor(renderer, 253, 236, 242, 255); // soft pastel pink
        SDL_RenderClear(renderer);
        Vec2 s = pixel_scale();
        static const float us[4] = {0, 1, 1, 0};
        static const float vs[4] = {0, 0, 1, 1};
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        for (const DrawItem& item : items) {
            if (!item.image || item.alpha <= 0) continue;
            float pixels = std::max(item.pixel_size.x * s.x, item.pixel_size.y * s.y);
            SDL_Texture* tex = texture(*item.image, pixels);
            if (!tex) continue;
            auto a = static_cast<Uint8>(std::clamp(item.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                v[i].position = {item.corners[i].x * s.x, item.corners[i].y * s.y};
                v[i].color = {255, 255, 255, a};
                v[i].tex_coord = {us[i], vs[i]};
            }
            SDL_RenderGeometry(renderer, tex, v, 4, indices, 6);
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
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The software renderer draws straight into the offscreen framebuffer; without this SDL
        // would first try a GL-backed one, which loads (and leaks in) the system's EGL drivers.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // A touch arrives once, as a finger; a mouse press is never also a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!m.window) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("no window: " + why);
    }
    if (!options.headless)
        m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(m.window);
        SDL_Quit();
        throw std::runtime_error("no renderer: " + why);
    }
    m.cancel_event = SDL_RegisterEvents(1);
    if (m.cancel_event == static_cast<Uint32>(-1)) m.cancel_event = 0;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m.say(std::string("audio: no audio device (") + SDL_GetError() + "), playing silent");
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        m.say(std::string("audio: the mixer could not open (") + Mix_GetError() + "), playing silent");
        return;
    }
    m.audio = true;
    m.channel_voice.assign(static_cast<std::size_t>(Mix_AllocateChannels(first_channels)), 0);
}

SdlBackend::~SdlBackend() {
    Impl& m = *impl_;
    m.clear_textures();
    if (m.audio) {
        Mix_HaltChannel(-1);
        for (auto& [path, c] : m.chunks)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_DestroyRenderer(m.renderer);
    SDL_DestroyWindow(m.window);
    IMG_Quit();
    SDL_Quit();
}

void SdlBackend::poll(std::vector<InputEvent>& events, bool& quit) {
    Impl& m = *impl_;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            m.quit = true;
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

Vec2 SdlBackend::screen_size() const {
    return impl_->window_size();
}

void SdlBackend::draw(const std::vector<DrawItem>& items) {
    Impl& m = *impl_;
    m.last_frame = items;
    Vec2 win = m.window_size();
    if (win.x <= 0 || win.y <= 0) return; // minimised
    m.render(items);
    SDL_RenderPresent(m.renderer);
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
    if (SDL_PushEvent(&ev) < 0) m.say(std::string("input: event not queued: ") + SDL_GetError());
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
    else if (IMG_SavePNG(surface, file.c_str()) != 0) {
        error = IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

const std::vector<std::string>& SdlBackend::recorded_urls() const {
    return impl_->urls;
}

bool SdlBackend::audio_open() const {
    return impl_->audio;
}

} // namespace engine
