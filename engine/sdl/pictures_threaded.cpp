// The threaded picture maker (pictures.h): every request is queued for the worker threads at
// once; a large SVG's first task reads it and queues its other bands at the front, so the workers
// make them side by side. A picture asked for later is cut into slices (picture_job.h) behind
// everything needed now. take() lends the calling thread to what is queued of its own picture
// rather than wait idle. Destruction drops the queues and waits only for the tasks running,
// at most a slice each when they are pictures made ahead of need.
#include "engine/sdl/picture_job.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

// Pictures of at least this many pixels are cut into bands, one more than there are workers.
constexpr int band_from_pixels = 512 * 512;

class ThreadedMaker final : public PictureMaker {
  public:
    ThreadedMaker(std::string assets, int workers) : assets_(std::move(assets)), workers_(workers) {
        // SDL shares one pixel format among all surfaces of that format, made by the first of
        // them and guarded by a spin lock the thread sanitizer cannot see. Made here before any
        // worker starts and held to the end, the workers' format is never made or freed on one.
        if (workers_ > 0) shared_format_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
        for (int i = 0; i < workers_; ++i)
            threads_.emplace_back([this] { serve(); });
    }

    ~ThreadedMaker() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            now_.clear();
            later_.clear();
        }
        work_.notify_all();
        for (auto& t : threads_)
            t.join();
        if (shared_format_) SDL_FreeFormat(shared_format_);
    }

    void request(const PictureKey& key, bool later) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (jobs_.count(key)) return;
            auto job = std::make_shared<PictureJob>(key, assets_);
            jobs_.emplace(key, job);
            (later ? later_ : now_).push_back({job, -1, later});
        }
        work_.notify_all();
    }

    SDL_Surface* take(const PictureKey& key, std::string& error) override {
        request(key, false);
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = jobs_.find(key);
        std::shared_ptr<PictureJob> job = it->second;
        jobs_.erase(it);
        for (Task t; job->left() > 0;) {
            if (pop(job.get(), t)) {
                lock.unlock();
                run(std::move(t));
                lock.lock();
                continue;
            }
            finished_.wait(lock);
        }
        return job->hand_over(error);
    }

    bool ready(const PictureKey& key) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(key);
        return it != jobs_.end() && it->second->left() == 0;
    }

    void forget() override {
        std::lock_guard<std::mutex> lock(mutex_);
        now_.clear();
        later_.clear();
        jobs_.clear(); // work still running keeps its job alive, which frees the picture after
    }

    bool in_background() const override { return true; }

    void drop(const PictureKey& key) override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(key);
        if (it == jobs_.end()) return;
        const PictureJob* job = it->second.get();
        for (auto* q : {&now_, &later_})
            std::erase_if(*q, [&](const Task& t) { return t.job.get() == job; });
        jobs_.erase(it); // a task still running keeps its job alive, which frees the picture after
    }

    void hold_later(bool hold) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = hold;
        }
        work_.notify_all();
    }

  private:
    struct Task {
        std::shared_ptr<PictureJob> job;
        int band = -1;      // -1: the first task, which reads the file and cuts the bands
        bool ahead = false; // asked for later: cut into slices, queued behind what is needed now
    };

    // Runs one task without the lock held. The first task of a banded picture queues the other
    // bands at the front of its queue and makes band 0 itself.
    void run(Task t) {
        PictureJob& job = *t.job;
        if (t.band < 0) {
            job.prepare(t.ahead ? ahead_plan : BandPlan{band_from_pixels, workers_ + 1, 48, 0});
            t.band = 0;
            if (job.bands > 1) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    for (int b = job.bands - 1; b >= 1; --b)
                        (t.ahead ? later_ : now_).push_front({t.job, b, t.ahead});
                }
                work_.notify_all();
                finished_.notify_all(); // a thread waiting for this picture can lend a hand
            }
        }
        PictureJob::Made m = job.make(t.band);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job.record(std::move(m));
        }
        finished_.notify_all();
    }

    // Takes the next queued task of `job` (any job when null, and then none held back) off the
    // queues, now before later; the caller holds the lock.
    bool pop(const PictureJob* job, Task& out) {
        for (auto* q : {&now_, &later_}) {
            if (!job && holding_ && q == &later_) break;
            for (auto it = q->begin(); it != q->end(); ++it)
                if (!job || it->job.get() == job) {
                    out = std::move(*it);
                    q->erase(it);
                    return true;
                }
        }
        return false;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !now_.empty() || (!holding_ && !later_.empty()); });
            if (stopping_) {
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

    std::string assets_;
    int workers_;
    SDL_PixelFormat* shared_format_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::map<PictureKey, std::shared_ptr<PictureJob>> jobs_;
    std::deque<Task> now_, later_;
    std::vector<std::thread> threads_;
    bool holding_ = false;
    bool stopping_ = false;
};

} // namespace

std::unique_ptr<PictureMaker> make_build_maker(std::string assets, int workers) {
    if (workers <= 0) return make_inline_maker(std::move(assets), make_picture_offload());
    return std::make_unique<ThreadedMaker>(std::move(assets), workers);
}

int PictureMaker::default_workers() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 4);
}

} // namespace engine
