/*
 * Collects frame times in seconds and turns them into millisecond statistics, as JSON or as
 * printed text. add() appends to the frame list; summary() and report() read it and work out the
 * percentiles and the longest frame afresh on each call. Both treat the frame at index 0 apart and
 * return early when there are too few frames for the rest.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

using Spread = FrameStats::Spread;

// Nearest-rank percentiles of `ms` (sorted here), all 0 when there is none.
Spread spread_of(std::vector<double> ms) {
    Spread s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    // With 10 samples p50 is rank 5, index 4, and p95 is ceil(9.5) = 10, index 9. The clamp keeps
    // the rank at 1 or more, so the subtraction cannot wrap.
    auto rank = [&](double p) {
        auto k = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(ms.size())));
        return ms[std::clamp<std::size_t>(k, 1, ms.size()) - 1];
    };
    s.p50 = rank(50);
    s.p95 = rank(95);
    s.p99 = rank(99);
    s.max = ms.back();
    return s;
}

engine::Json json_of(const Spread& s) {
    return {{"p50", s.p50}, {"p95", s.p95}, {"p99", s.p99}, {"max", s.max}};
}

std::string fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

} // namespace

void FrameStats::add(double work, double present, std::uint64_t frame, const std::string& scene) {
    // Each scene name is stored once and frames keep its index, which stays valid because scenes_
    // only grows at its end. insert() returns an iterator to the new name, so the subtraction
    // below holds even if the vector was reallocated.
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    if (it == scenes_.end()) it = scenes_.insert(it, scene);
    frames_.push_back({work, present, frame, static_cast<std::size_t>(it - scenes_.begin())});
}

const FrameStats::Frame* FrameStats::longest() const {
    const Frame* worst = nullptr;
    // The strict comparison keeps the earlier frame on a tie. The result points into frames_, so
    // it must not be kept across an add().
    for (std::size_t i = 1; i < frames_.size(); ++i)
        if (!worst || frames_[i].total() > worst->total()) worst = &frames_[i];
    return worst;
}

FrameStats::Spreads FrameStats::spreads() const {
    // Each measure is sorted on its own, so the p95 of work and of present may come from different
    // frames and need not sum to the p95 of total.
    std::vector<double> total, work, present;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        total.push_back(frames_[i].total() * 1000);
        work.push_back(frames_[i].work * 1000);
        present.push_back(frames_[i].present * 1000);
    }
    return {spread_of(std::move(total)), spread_of(std::move(work)), spread_of(std::move(present))};
}

engine::Json FrameStats::summary() const {
    // The keys depend on the frame count: none gives "frames" alone, one adds "first_ms", two or
    // more add the rest.
    engine::Json j = {{"frames", frames_.size()}};
    if (frames_.empty()) return j;
    const Frame& first = frames_.front();
    j["first_ms"] = {
        {"frame", first.total() * 1000}, {"work", first.work * 1000}, {"present", first.present * 1000}};
    const Frame* worst = longest();
    if (!worst) return j;
    Spreads s = spreads();
    j["frame_ms"] = json_of(s.total);
    j["work_ms"] = json_of(s.work);
    j["present_ms"] = json_of(s.present);
    j["longest"] = {{"frame", worst->number}, {"scene", scenes_[worst->scene]}};
    return j;
}

std::string FrameStats::report() const {
    std::string out = "frames: " + std::to_string(frames_.size()) + "\n";
    if (frames_.empty()) return out;
    const Frame& first = frames_.front();
    out += "first frame: " + fixed(first.total() * 1000) + " ms (work " + fixed(first.work * 1000) +
           ", present " + fixed(first.present * 1000) + ")\n";
    const Frame* worst = longest();
    if (!worst) return out;
    Spreads s = spreads();
    out += "after the first, ms      p50      p95      p99  longest\n";
    auto row = [&](const char* name, const Spread& v) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-21s %8.2f %8.2f %8.2f %8.2f\n", name, v.p50, v.p95, v.p99,
                      v.max);
        out += line;
    };
    row("frame (real time)", s.total);
    row("work", s.work);
    row("present", s.present);
    out += "longest: frame " + std::to_string(worst->number) + " in scene \"" + scenes_[worst->scene] +
           "\", " + fixed(worst->total() * 1000) + " ms (work " + fixed(worst->work * 1000) + ", present " +
           fixed(worst->present * 1000) + ")\n";
    return out;
}

} // namespace app
