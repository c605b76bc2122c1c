// The inline picture maker (pictures.h), for a build without threads (the browser) or a maker
// given no workers: everything runs on the thread that draws. A picture asked for now is made in
// one piece when it is taken. A picture asked for later waits in a queue, and work_ahead() makes
// it in slices of rows (picture_job.h) small enough that a few fit beside a frame's own work;
// taken before it is done, the rest of its slices are made then.
#include "engine/sdl/picture_job.h"

#include <deque>
#include <map>

namespace engine {

namespace {

class InlineMaker final : public PictureMaker {
  public:
    explicit InlineMaker(std::string assets) : assets_(std::move(assets)) {}

    void request(const PictureKey& key, bool later) override {
        auto [it, fresh] = jobs_.try_emplace(key);
        if (!fresh) return;
        it->second = std::make_unique<Entry>(key, assets_);
        if (later) queue_.push_back(key);
    }

    SDL_Surface* take(const PictureKey& key, std::string& error) override {
        request(key, false);
        auto it = jobs_.find(key);
        std::unique_ptr<Entry> e = std::move(it->second);
        jobs_.erase(it);
        if (!e->prepared) {
            e->job.prepare({}); // one piece: a single pass over the file is quickest
            e->prepared = true;
        }
        while (e->job.left > 0)
            e->job.record(e->job.make(e->next++));
        return e->job.hand_over(error);
    }

    void forget() override {
        jobs_.clear();
        queue_.clear();
    }

    void hold_later(bool hold) override { holding_ = hold; }

    void work_ahead(double seconds) override {
        if (holding_) return;
        Uint64 start = SDL_GetPerformanceCounter();
        auto spent = [&] {
            return static_cast<double>(SDL_GetPerformanceCounter() - start) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
        };
        // One step at least, so pictures come however little time is given.
        for (bool stepped = false; !queue_.empty() && (!stepped || spent() < seconds);) {
            auto it = jobs_.find(queue_.front());
            if (it == jobs_.end() || it->second->job.left == 0) {
                queue_.pop_front(); // taken already, or done
                continue;
            }
            Entry& e = *it->second;
            stepped = true;
            if (!e.prepared) {
                e.job.prepare(ahead_plan);
                e.prepared = true;
                continue;
            }
            e.job.record(e.job.make(e.next++));
        }
    }

  private:
    struct Entry {
        Entry(const PictureKey& key, const std::string& assets) : job(key, assets) {}
        PictureJob job;
        bool prepared = false;
        int next = 0; // the next band to make
    };

    std::string assets_;
    std::map<PictureKey, std::unique_ptr<Entry>> jobs_;
    std::deque<PictureKey> queue_; // asked for later, oldest first
    bool holding_ = false;
};

} // namespace

std::unique_ptr<PictureMaker> make_inline_maker(std::string assets) {
    return std::make_unique<InlineMaker>(std::move(assets));
}

} // namespace engine
