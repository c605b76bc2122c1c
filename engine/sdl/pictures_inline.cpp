// The inline picture maker (pictures.h), for a build without threads (the browser) or a maker
// given no workers: everything runs on the thread that draws. A picture asked for now is made in
// one piece when it is taken. A picture asked for later waits in a queue, and work_ahead() makes
// it in slices of rows (picture_job.h) small enough that a few fit beside a frame's own work, or,
// with an offload (the browser's image decoder), hands a few SVGs at a time over and collects
// them when they are back; taken before it is done, the rest of it is made then.
#include "engine/sdl/picture_job.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace engine {

namespace {

// SVGs handed over at once: each holds its text and a canvas on the other side until collected.
constexpr std::size_t most_offloaded = 4;

class InlineMaker final : public PictureMaker {
  public:
    InlineMaker(std::string assets, std::unique_ptr<PictureOffload> offload)
        : assets_(std::move(assets)), offload_(std::move(offload)) {}

    ~InlineMaker() override { forget(); }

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
        if (e->offloaded) collect(*e, true);
        if (!e->prepared) {
            e->job.prepare({}); // one piece: a single pass over the file is quickest
            e->prepared = true;
        }
        while (e->job.left > 0)
            e->job.record(e->job.make(e->next++));
        return e->job.hand_over(error);
    }

    void forget() override {
        for (auto& [key, e] : jobs_)
            if (e->offloaded) offload_->cancel(e->job);
        jobs_.clear();
        queue_.clear();
        offloaded_.clear();
    }

    void hold_later(bool hold) override { holding_ = hold; }

    void work_ahead(double seconds) override {
        if (holding_) return;
        Uint64 start = SDL_GetPerformanceCounter();
        auto spent = [&] {
            return static_cast<double>(SDL_GetPerformanceCounter() - start) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
        };
        collect_offloaded();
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
                if (offload_ && e.job.key.size > 0 && offloaded_.size() >= most_offloaded) break;
                e.job.prepare(offload_ ? BandPlan{} : ahead_plan);
                e.prepared = true;
                if (offload_ && e.job.refused.empty() && e.job.width > 0 && offload_->start(e.job)) {
                    e.offloaded = true;
                    offloaded_.push_back(queue_.front());
                    queue_.pop_front();
                }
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
        bool offloaded = false; // handed over and not yet collected
        int next = 0;           // the next band to make
    };

    // Whether an offloaded job is back: its picture in place, or failed over there and then made
    // here, whole, like any other. `giving_up` (it is wanted now) cancels it when it is not.
    void collect(Entry& e, bool giving_up) {
        bool failed = false;
        bool back = offload_->done(e.job, failed);
        if (!back && !giving_up) return;
        if (!back) offload_->cancel(e.job);
        e.offloaded = false;
        std::erase(offloaded_, e.job.key);
        if (back && !failed)
            e.job.left = 0;
        else if (!giving_up)
            queue_.push_front(e.job.key);
    }

    void collect_offloaded() {
        for (const PictureKey& key : std::vector<PictureKey>(offloaded_))
            collect(*jobs_.at(key), false);
    }

    std::string assets_;
    std::unique_ptr<PictureOffload> offload_;
    std::map<PictureKey, std::unique_ptr<Entry>> jobs_;
    std::deque<PictureKey> queue_;      // asked for later, oldest first
    std::vector<PictureKey> offloaded_; // handed over, in no order
    bool holding_ = false;
};

} // namespace

std::unique_ptr<PictureMaker> make_inline_maker(std::string assets, std::unique_ptr<PictureOffload> offload) {
    return std::make_unique<InlineMaker>(std::move(assets), std::move(offload));
}

} // namespace engine
