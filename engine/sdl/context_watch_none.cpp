// A context that is never lost (context_watch.h): every platform but the browser. It keeps its
// frame after a present where the driver promises that when asked (platform.h).
#include "engine/sdl/context_watch.h"

#include "engine/sdl/platform.h"

namespace engine {

namespace {

class NoContextWatch final : public ContextWatch {
  public:
    // A new renderer has a new surface, asked again.
    void watch() override { keeps_ = keep_frames_after_present(); }
    bool lost() const override { return false; }
    bool back() const override { return false; }
    void remade() override {}
    bool keeps_frame() const override { return keeps_; }

  private:
    bool keeps_ = false;
};

} // namespace

std::unique_ptr<ContextWatch> make_context_watch() {
    return std::make_unique<NoContextWatch>();
}

} // namespace engine
