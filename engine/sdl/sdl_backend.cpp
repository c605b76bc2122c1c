// The SDL2 backend (sdl_backend.h): its parts, each a file pair of its own, bound to the engine's
// contract. sdl_window.h is SDL's start, the window, the renderer and drawing; sdl_sound.h the
// sound device and voices; sdl_input.h the events. What a platform does differently is chosen by
// CMake as a file: platform.h (drivers), context_watch.h (a graphics context that can be lost).
#include "engine/sdl/sdl_backend.h"

#include "engine/sdl/log_queue.h"
#include "engine/sdl/sdl_input.h"
#include "engine/sdl/sdl_sound.h"
#include "engine/sdl/sdl_window.h"

#include <SDL.h>

#include <cmath>

namespace engine {

// The parts are made in this order and go in the reverse one: the window starts SDL and ends it.
struct SdlBackend::Impl {
    explicit Impl(const SdlOptions& o)
        : options(o), window(options, log), sound(options, log), input(window, log) {}

    SdlOptions options;
    LogQueue log;
    SdlWindow window;
    SdlSound sound;
    SdlInput input;
    std::function<void(bool)> lifecycle;
    std::function<void()> waker;
    bool watching = false; // the waker is SDL's event watch

    // SDL's own marker of where a poll's events end is no event of the platform's.
    static int wake_on_event(void* impl, SDL_Event* ev) {
        if (ev->type != SDL_POLLSENTINEL) static_cast<Impl*>(impl)->waker();
        return 0;
    }
    std::vector<std::string> urls;
    bool quit = false;
};

SdlBackend::SdlBackend(const SdlOptions& options) : impl_(std::make_unique<Impl>(options)) {
    // Headless runs need no graphics driver: the (dummy) device is opened at once.
    if (options.headless) impl_->sound.try_device();
}

SdlBackend::~SdlBackend() {
    set_waker(nullptr);
}

void SdlBackend::poll(std::vector<InputEvent>& events, bool& quit) {
    Impl& m = *impl_;
    m.window.between_frames();
    m.input.report_not_queued();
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
        // The renderer lost what it drew into textures (the kept frame), or every texture.
        if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) {
            m.window.lose_textures(ev.type == SDL_RENDER_DEVICE_RESET);
            continue;
        }
        if (ev.type == SDL_WINDOWEVENT) {
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) m.quit = true;
            // New pixel sizes: vector art is rasterised afresh at the sizes now needed.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.window.clear_textures();
            // What was on screen is gone: drawn again, though nothing in it changed.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED)
                m.window.lose_frame();
            continue;
        }
        InputEvent e;
        if (m.input.translate(ev, e)) events.push_back(e);
    }
    if (m.quit)
        quit = true;
    else
        m.window.turned();
}

Opacity SdlBackend::opacity(const std::string& image, Vec2 uv) const {
    return impl_->window.opacity(image, uv);
}

bool SdlBackend::opaque(const std::string& image) const {
    return impl_->window.opaque(image);
}

Vec2 SdlBackend::screen_size() const {
    return impl_->window.size();
}

void SdlBackend::draw(const std::vector<DrawItem>& items) {
    impl_->window.draw(items);
}

void SdlBackend::between_frames() {
    // A driver a turn, from the turn after the first frame's (a program told to quit at once
    // opens nothing), so no frame and no quit waits for all of them at once.
    if (impl_->window.settled()) impl_->sound.try_next_driver();
}

bool SdlBackend::needs_redraw() const {
    return impl_->window.needs_redraw();
}

bool SdlBackend::busy() const {
    const Impl& m = *impl_;
    return m.window.busy() || (m.window.presented() && !m.sound.tried());
}

void SdlBackend::scene_changed() {
    impl_->window.scene_changed();
}

std::size_t SdlBackend::textures_kept() const {
    return impl_->window.textures_kept();
}

bool SdlBackend::window_keeps_frame() const {
    return impl_->window.window_keeps_frame();
}

void SdlBackend::open_renderer() {
    impl_->window.make_renderer();
}

void SdlBackend::spread_first_frame() {
    impl_->window.spread_first_frame();
}

std::pair<std::size_t, std::size_t> SdlBackend::make_first_pictures() {
    return impl_->window.make_first_pictures();
}

bool SdlBackend::first_frame_waiting() const {
    return impl_->window.first_frame_waiting();
}

void SdlBackend::prefetch(const std::vector<DrawItem>& items, bool soon) {
    impl_->window.prefetch(items, soon);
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
    return impl_->sound.start(clip, loop, volume);
}

void SdlBackend::pause(int voice) {
    impl_->sound.pause(voice);
}

void SdlBackend::resume(int voice) {
    impl_->sound.resume(voice);
}

void SdlBackend::stop(int voice) {
    impl_->sound.stop(voice);
}

bool SdlBackend::playing(int voice) const {
    return impl_->sound.playing(voice);
}

void SdlBackend::pause_all() {
    impl_->sound.pause_all();
}

void SdlBackend::resume_all() {
    impl_->sound.resume_all();
}

void SdlBackend::set_lifecycle(std::function<void(bool background)> lifecycle) {
    impl_->lifecycle = std::move(lifecycle);
}

void SdlBackend::set_log(std::function<void(const std::string&)> log) {
    impl_->log.set(std::move(log));
}

void SdlBackend::inject(const InputEvent& e) {
    impl_->input.inject(e);
}

bool SdlBackend::resize(int width, int height, std::string& error) {
    return impl_->window.resize(width, height, error);
}

std::size_t SdlBackend::picture_bytes() const {
    return impl_->window.picture_bytes();
}

bool SdlBackend::screenshot(const std::string& file, std::string& error) {
    return impl_->window.screenshot(file, error);
}

const std::vector<std::string>& SdlBackend::recorded_urls() const {
    return impl_->urls;
}

bool SdlBackend::audio_open() const {
    impl_->sound.try_device();
    return impl_->sound.open();
}

double SdlBackend::last_present_seconds() const {
    return impl_->window.present_seconds();
}

std::uint64_t SdlBackend::frames_shown() const {
    return impl_->window.frames_shown();
}

void SdlBackend::wait_for_input(double seconds) {
    if (!(seconds > 0)) return;
    // SDL counts in whole milliseconds, rounded up so the wait is never cut short of its due time.
    if (seconds > 24 * 3600)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
}

void SdlBackend::rest(double seconds) {
    if (!(seconds > 0)) return;
    Uint64 start = SDL_GetPerformanceCounter();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
    SDL_Event ev;
    if (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return;
    double left = seconds - static_cast<double>(SDL_GetPerformanceCounter() - start) /
                                static_cast<double>(SDL_GetPerformanceFrequency());
    if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
}

void SdlBackend::set_waker(std::function<void()> wake) {
    Impl& m = *impl_;
    if (m.watching) SDL_DelEventWatch(Impl::wake_on_event, &m);
    m.waker = std::move(wake);
    m.watching = static_cast<bool>(m.waker);
    if (m.watching) SDL_AddEventWatch(Impl::wake_on_event, &m);
}

} // namespace engine
