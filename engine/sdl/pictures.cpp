#include "engine/sdl/pictures.h"

#include "engine/assets.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#if DOLLROOM_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

namespace {

constexpr int max_side = 4096;
// Pictures of at least this many pixels are cut into bands when there are workers to share them.
constexpr int band_from_pixels = 512 * 512;
constexpr int min_band_rows = 48;

// SDL_image's SVG loader keeps its parsed picture when a file parses to no size (a broken file):
// 16 bytes of its own, once per broken file, with nothing of ours left unfreed. The leak checker
// of the sanitizer build skips what this one call allocates (a suppression by name would not
// match: the library has no frame pointers, so the recorded stack skips its frames).
SDL_Surface* load_svg(SDL_RWops* rw, int width, int height) {
#ifdef __SANITIZE_ADDRESS__
    __lsan::ScopedDisabler library_leak;
#endif
    return IMG_LoadSizedSVG_RW(rw, width, height);
}

SDL_Surface* svg_from_text(const std::string& text, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = load_svg(rw, width, height);
    SDL_RWclose(rw);
    return s;
}

bool ends_with_svg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg";
}

bool numbers(const std::string& text, float* out, int count) {
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i])) return false;
    std::string rest;
    in >> rest;
    return rest.empty() || (count == 1 && rest == "px");
}

bool parse_root(const std::string& text, SvgRoot& root) {
    std::size_t at = 0;
    for (;;) {
        at = text.find("<svg", at);
        if (at == std::string::npos) return false;
        if (at + 4 < text.size() && std::isspace(static_cast<unsigned char>(text[at + 4]))) break;
        at += 4;
    }
    root.begin = at;
    std::size_t i = at + 4;
    bool have_width = false, have_height = false;
    for (;;) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t start = i;
        if (i >= text.size()) return false;
        if (text[i] == '>' || text[i] == '/') {
            root.end = text.find('>', i);
            if (root.end == std::string::npos) return false;
            ++root.end;
            root.has_size = have_width && have_height;
            return true;
        }
        std::size_t eq = text.find('=', i);
        if (eq == std::string::npos || eq + 1 >= text.size()) return false;
        std::string name = text.substr(i, eq - i);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        std::size_t q = eq + 1;
        while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
            ++q;
        if (q >= text.size() || (text[q] != '"' && text[q] != '\'')) return false;
        std::size_t close = text.find(text[q], q + 1);
        if (close == std::string::npos) return false;
        std::string value = text.substr(q + 1, close - q - 1);
        i = close + 1;
        if (name == "viewBox")
            root.has_view = numbers(value, root.view, 4) && root.view[2] > 0 && root.view[3] > 0;
        else if (name == "width")
            have_width = numbers(value, &root.width, 1) && root.width > 0;
        else if (name == "height")
            have_height = numbers(value, &root.height, 1) && root.height > 0;
        else
            root.other += " " + text.substr(start, i - start); // a band's tag is "<svg" + other
    }
}

std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

} // namespace

bool parse_svg_root(const std::string& text, SvgRoot& root) {
    return parse_root(text, root);
}

PictureKey picture_key(const std::string& path, float pixels) {
    if (!ends_with_svg(path)) return {path, 0};
    // A hair under a whole pixel counts as that pixel: corners computed in floats land on
    // 1728.0001 as readily as on 1728.
    int needed = std::max(1, static_cast<int>(std::ceil(pixels - 0.01f)));
    int top = 1;
    while (top * 2 <= needed)
        top *= 2;
    int step = std::max(4, top / 16);
    return {path, std::min((needed + step - 1) / step * step, max_side)};
}

struct PictureMaker::Impl {
    std::string assets;

    struct Job {
        PictureKey key;
        std::string file;
        std::string text; // an SVG's text, shared by its bands
        SvgRoot root;
        int width = 0, height = 0; // a banded picture's size
        int bands = 1;
        int left = 1; // tasks not yet done: the first, which reads the file, then each band
        SDL_Surface* surface = nullptr;
        std::string error;
        std::string unreadable; // why the file could not be read
        ~Job() {
            if (surface) SDL_FreeSurface(surface);
        }
    };
    struct Task {
        std::shared_ptr<Job> job;
        int band = -1; // -1: the first task, which reads the file and cuts the bands
    };
    std::map<PictureKey, std::shared_ptr<Job>> jobs;
    std::deque<Task> now, later;

#if DOLLROOM_THREADS
    std::mutex mutex;
    std::condition_variable work, finished;
    std::vector<std::thread> threads;
    bool stopping = false;
    // SDL shares one pixel format among all surfaces of that format, made by the first of them
    // and guarded by a spin lock the thread sanitizer cannot see. Made here before any worker
    // starts and held to the end, the workers' format is never made or freed on a worker.
    SDL_PixelFormat* shared_format = nullptr;
#endif
    bool holding = false;
    int workers = 0;

#if DOLLROOM_THREADS
    std::unique_lock<std::mutex> guard() {
        return std::unique_lock<std::mutex>(mutex);
    }
#else
    static int guard() {
        return 0;
    }
#endif

    // Reads an SVG and decides its bands (the job's first task, before any band exists).
    void prepare(Job& job) const {
        if (job.key.size == 0) return;
        std::optional<std::string> text = read_file(job.file);
        if (!text) {
            job.unreadable = "cannot read " + job.file;
            return;
        }
        job.text = std::move(*text);
        SvgRoot& r = job.root;
        if (workers == 0 || !parse_root(job.text, r) || !r.has_view || !r.has_size) return;
        // Only when the size and the view agree in shape: then no alignment moves the picture.
        if (std::abs(r.width / r.height - r.view[2] / r.view[3]) > 1e-4f * (r.width / r.height)) return;
        auto side = static_cast<float>(job.key.size);
        float scale = std::min(side / r.width, side / r.height);
        job.width = std::max(1, static_cast<int>(std::ceil(r.width * scale - 1e-3f)));
        job.height = std::max(1, static_cast<int>(std::ceil(r.height * scale - 1e-3f)));
        if (job.width * job.height < band_from_pixels) return;
        int bands = std::clamp(job.height / min_band_rows, 1, workers + 1);
        if (bands == 1) return;
        job.surface = SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (job.surface) job.bands = bands;
    }

    // Runs one task on the calling thread (without the lock held). The first task of a banded
    // picture queues the other bands ahead of everything and makes band 0 itself.
    void run(Task t) {
        if (t.band < 0) {
            prepare(*t.job);
            t.band = 0;
            if (t.job->bands > 1) {
                [[maybe_unused]] auto lock = guard();
                t.job->left = t.job->bands;
                for (int b = t.job->bands - 1; b >= 1; --b)
                    now.push_front({t.job, b});
#if DOLLROOM_THREADS
                work.notify_all();
                finished.notify_all(); // a thread waiting for this picture can lend a hand
#endif
            }
        }
        Made m = make(t);
        [[maybe_unused]] auto lock = guard();
        record(t, std::move(m));
#if DOLLROOM_THREADS
        finished.notify_all();
#endif
    }

    struct Made {
        SDL_Surface* whole = nullptr; // a picture made in one piece
        bool ok = false;
        std::string error;
    };

    // Makes one band (or the whole picture) of a job; safe on any thread, as bands write distinct
    // rows of the job's picture and nothing else of it.
    static Made make(const Task& t) {
        const Job& j = *t.job;
        Made m;
        if (!j.unreadable.empty()) {
            m.error = j.unreadable;
            return m;
        }
        if (j.bands == 1) {
            m.whole =
                j.key.size == 0 ? IMG_Load(j.file.c_str()) : svg_from_text(j.text, j.key.size, j.key.size);
            m.ok = m.whole != nullptr;
            if (!m.ok) m.error = SDL_GetError();
            return m;
        }
        // The band's rows, as an SVG whose view is just that strip, one pixel to the unit.
        int r0 = j.height * t.band / j.bands, r1 = j.height * (t.band + 1) / j.bands;
        const float* v = j.root.view;
        double per_pixel = static_cast<double>(v[2]) / j.width;
        std::string tag = "<svg" + j.root.other + " viewBox=\"" + number(v[0]) + " " +
                          number(v[1] + r0 * per_pixel) + " " + number(v[2]) + " " +
                          number((r1 - r0) * per_pixel) + "\" width=\"" + std::to_string(j.width) +
                          "\" height=\"" + std::to_string(r1 - r0) + "\">";
        SDL_Surface* band =
            svg_from_text(j.text.substr(0, j.root.begin) + tag + j.text.substr(j.root.end), 0, 0);
        if (band && band->format->format != SDL_PIXELFORMAT_RGBA32) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(band, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(band);
            band = converted;
        }
        if (!band) {
            m.error = SDL_GetError();
            return m;
        }
        int rows = std::min(band->h, r1 - r0);
        auto bytes = static_cast<std::size_t>(std::min(band->w, j.width)) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<Uint8*>(j.surface->pixels) + (r0 + y) * j.surface->pitch,
                        static_cast<const Uint8*>(band->pixels) + y * band->pitch, bytes);
        SDL_FreeSurface(band);
        m.ok = true;
        return m;
    }

    // Records a made task on its job (the caller holds the lock in a build with threads).
    static void record(const Task& t, Made m) {
        Job& j = *t.job;
        if (!m.ok && j.error.empty()) j.error = m.error.empty() ? "no picture" : m.error;
        if (j.bands == 1) j.surface = m.whole;
        if (--j.left == 0 && !j.error.empty() && j.surface) {
            SDL_FreeSurface(j.surface);
            j.surface = nullptr;
        }
    }

    // Takes the next queued task of `job` (any job when null, and then none held back) off the
    // queues, now before later.
    bool pop(const Job* job, Task& out) {
        for (auto* q : {&now, &later}) {
            if (!job && holding && q == &later) break;
            for (auto it = q->begin(); it != q->end(); ++it)
                if (!job || it->job.get() == job) {
                    out = std::move(*it);
                    q->erase(it);
                    return true;
                }
        }
        return false;
    }

#if DOLLROOM_THREADS
    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stopping || !now.empty() || (!holding && !later.empty()); });
            if (stopping) {
                // SDL keeps each thread's error text; only its own threads free it by themselves.
                SDL_TLSCleanup();
                return;
            }
            Task t;
            pop(nullptr, t);
            lock.unlock();
            run(std::move(t));
            lock.lock();
        }
    }
#endif
};

PictureMaker::PictureMaker(std::string assets, int workers) : impl_(std::make_unique<Impl>()) {
    impl_->assets = std::move(assets);
#ifdef __GLIBC__
    // Pictures and bands are large and short-lived, and made on several threads. glibc would
    // raise its mmap threshold after the first one is freed and keep the next ones in per-thread
    // heaps that hold on to their pages (about 15% more peak memory); a fixed threshold keeps
    // every large block mapped on its own and handed back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#if DOLLROOM_THREADS
    impl_->workers = std::max(0, workers);
    if (impl_->workers > 0) impl_->shared_format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < impl_->workers; ++i)
        impl_->threads.emplace_back([m = impl_.get()] { m->serve(); });
#else
    (void)workers;
#endif
}

PictureMaker::~PictureMaker() {
#if DOLLROOM_THREADS
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        impl_->now.clear();
        impl_->later.clear();
    }
    impl_->work.notify_all();
    for (auto& t : impl_->threads)
        t.join();
    if (impl_->shared_format) SDL_FreeFormat(impl_->shared_format);
#endif
}

int PictureMaker::default_workers() {
#if DOLLROOM_THREADS
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 4);
#else
    return 0;
#endif
}

void PictureMaker::request(const PictureKey& key, bool later) {
    Impl& m = *impl_;
    if (later && m.workers == 0) return;
    {
        [[maybe_unused]] auto lock = m.guard();
        if (m.jobs.count(key)) return;
        auto job = std::make_shared<Impl::Job>();
        job->key = key;
        job->file = m.assets.empty() ? key.path : m.assets + "/" + key.path;
        m.jobs.emplace(key, job);
        (later ? m.later : m.now).push_back({job});
    }
#if DOLLROOM_THREADS
    m.work.notify_all();
#endif
}

SDL_Surface* PictureMaker::take(const PictureKey& key, std::string& error) {
    Impl& m = *impl_;
    request(key);
    [[maybe_unused]] auto lock = m.guard();
    auto it = m.jobs.find(key);
    std::shared_ptr<Impl::Job> job = it->second;
    m.jobs.erase(it);
    // The calling thread makes what is queued of this picture rather than wait idle.
    for (Impl::Task t; job->left > 0;) {
        if (m.pop(job.get(), t)) {
#if DOLLROOM_THREADS
            lock.unlock();
#endif
            m.run(std::move(t));
#if DOLLROOM_THREADS
            lock.lock();
#endif
            continue;
        }
#if DOLLROOM_THREADS
        m.finished.wait(lock);
#else
        break; // everything of it ran above
#endif
    }
    error = job->error;
    SDL_Surface* s = job->surface;
    job->surface = nullptr;
    return s;
}

void PictureMaker::hold_later(bool hold) {
    Impl& m = *impl_;
    {
        [[maybe_unused]] auto lock = m.guard();
        m.holding = hold;
    }
#if DOLLROOM_THREADS
    m.work.notify_all();
#endif
}

void PictureMaker::forget() {
    Impl& m = *impl_;
    [[maybe_unused]] auto lock = m.guard();
    m.now.clear();
    m.later.clear();
    m.jobs.clear(); // work still running keeps its job alive, which frees the picture after
}

} // namespace engine
