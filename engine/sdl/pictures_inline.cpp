// The inline picture maker (pictures.h), for a build without threads (the browser) or a maker
// given no workers: everything runs on the thread that draws. A picture asked for now is made in
// one piece when it is taken. A picture asked for later waits in a queue, and work_ahead() makes
// it in slices of rows (picture_job.h) small enough that a few fit beside a frame's own work, or,
// with an offload (the browser's image decoder), hands a few SVGs at a time over, to be fetched
// when they are taken; taken before it is done, the rest of it is made then.
#include "engine/sdl/picture_job.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace engine {

namespace {

// SVGs being made there at once (each holds its text and a canvas meanwhile).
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
        if (e->away != Away::no) fetch(*e);
        if (!e->prepared) prepare(*e, {}); // one piece: a single pass over the file is quickest
        while (e->job.left() > 0)
            e->job.record(e->job.make(e->next++));
        return e->job.hand_over(error);
    }

    bool ready(const PictureKey& key) const override {
        auto it = jobs_.find(key);
        return it != jobs_.end() && (it->second->job.left() == 0 || it->second->away == Away::ready);
    }

    void forget() override {
        for (auto& [key, e] : jobs_)
            if (e->away != Away::no) offload_->cancel(e->job);
        jobs_.clear();
        queue_.clear();
        offloaded_.clear();
    }

    void drop(const PictureKey& key) override {
        auto it = jobs_.find(key);
        if (it == jobs_.end()) return;
        if (it->second->away != Away::no) offload_->cancel(it->second->job);
        std::erase(offloaded_, key);
        jobs_.erase(it); // the queue skips keys it no longer finds
    }

    void hold_later(bool hold) override { holding_ = hold; }

    bool textures_ahead() const override { return !offload_; }

    bool working_ahead() const override { return !holding_ && (!queue_.empty() || !offloaded_.empty()); }

    void work_ahead(double seconds) override {
        if (holding_) return;
        Uint64 start = SDL_GetPerformanceCounter();
        auto spent = [&] {
            return static_cast<double>(SDL_GetPerformanceCounter() - start) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
        };
        check_offloaded();
        // One step at least, so pictures come however little time is given.
        for (bool stepped = false; !queue_.empty() && (!stepped || spent() < seconds);) {
            auto it = jobs_.find(queue_.front());
            if (it == jobs_.end() || it->second->job.left() == 0) {
                queue_.pop_front(); // taken already, or done
                continue;
            }
            Entry& e = *it->second;
            stepped = true;
            if (!e.prepared) {
                if (offload_ && e.job.key.size > 0 && offloaded_.size() >= most_offloaded) break;
                prepare(e, offload_ ? BandPlan{} : ahead_plan);
                if (offload_ && e.job.refused.empty() && e.job.width > 0 && offload_->start(e.job)) {
                    e.away = Away::making;
                    offloaded_.push_back(queue_.front());
                    queue_.pop_front();
                }
                continue;
            }
            e.job.record(e.job.make(e.next++));
        }
    }

  private:
    // Where an offloaded picture is: not away, being made there, or ready there.
    enum class Away { no, making, ready };

    struct Entry {
        Entry(const PictureKey& key, const std::string& assets) : job(key, assets) {}
        PictureJob job;
        bool prepared = false;
        Away away = Away::no;
        int next = 0; // the next band to make
    };

    static void prepare(Entry& e, const BandPlan& plan) {
        e.job.prepare(plan);
        e.prepared = true;
    }

    // An offloaded picture that is wanted: fetched when it is ready, else given up on (and then
    // made here).
    void fetch(Entry& e) {
        if (e.away == Away::making && offload_->state(e.job) == PictureOffload::State::ready)
            e.away = Away::ready;
        if (e.away == Away::ready && offload_->fetch(e.job))
            e.job.made_elsewhere();
        else if (e.away == Away::making)
            offload_->cancel(e.job);
        std::erase(offloaded_, e.job.key);
        e.away = Away::no;
    }

    // Notes the offloaded pictures that are ready (they wait there until taken), and queues those
    // that failed there to be made here, whole.
    void check_offloaded() {
        for (const PictureKey& key : std::vector<PictureKey>(offloaded_)) {
            Entry& e = *jobs_.at(key);
            PictureOffload::State state = offload_->state(e.job);
            if (state == PictureOffload::State::making) continue;
            std::erase(offloaded_, key);
            e.away = state == PictureOffload::State::ready ? Away::ready : Away::no;
            if (e.away == Away::no) queue_.push_front(key);
        }
    }

    std::string assets_;
    std::unique_ptr<PictureOffload> offload_;
    std::map<PictureKey, std::unique_ptr<Entry>> jobs_;
    std::deque<PictureKey> queue_;      // asked for later, oldest first
    std::vector<PictureKey> offloaded_; // being made there, in no order
    bool holding_ = false;
};

} // namespace

std::unique_ptr<PictureMaker> make_inline_maker(std::string assets, std::unique_ptr<PictureOffload> offload) {
    return std::make_unique<InlineMaker>(std::move(assets), std::move(offload));
}

} // namespace engine
