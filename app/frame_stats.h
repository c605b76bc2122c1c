// Frame-time statistics (dollroom --stats): how long each frame took in real time, split into
// the frame's own work and the time to present it, with the longest frame's number and scene.
//
// The first frame is start-up (the first scene is built and all its pictures made) and is
// reported on its own; the percentiles and the longest frame are over the frames after it, which
// is where a hitch shows. Nothing here reads a clock: the program hands in the measured times.
#pragma once

#include "engine/registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

class FrameStats {
  public:
    // Nearest-rank percentiles and the maximum of one measure, in milliseconds.
    struct Spread {
        double p50 = 0, p95 = 0, p99 = 0, max = 0;
    };

    // One frame: `work` and `present` in seconds, the frame's number and the scene it ended in.
    void add(double work, double present, std::uint64_t frame, const std::string& scene);
    std::size_t count() const { return frames_.size(); }

    // The closing trace line's keys (docs/trace-format.md), times in milliseconds.
    engine::Json summary() const;
    // The lines printed at exit.
    std::string report() const;

  private:
    struct Frame {
        double work, present;
        std::uint64_t number;
        std::size_t scene; // index into scenes_
        double total() const { return work + present; }
    };
    struct Spreads {
        Spread total, work, present;
    };
    // The longest frame after the first, null with fewer than two frames.
    const Frame* longest() const;
    Spreads spreads() const;

    std::vector<Frame> frames_;
    std::vector<std::string> scenes_;
};

} // namespace app
