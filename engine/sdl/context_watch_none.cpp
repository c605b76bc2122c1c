// A context that is never lost (context_watch.h): every platform but the browser.
#include "engine/sdl/context_watch.h"

namespace engine {

namespace {

class NoContextWatch final : public ContextWatch {
  public:
    void watch() override {}
    bool lost() const override { return false; }
    bool back() const override { return false; }
    void remade() override {}
    bool keeps_frame() const override { return false; }
};

} // namespace

std::unique_ptr<ContextWatch> make_context_watch() {
    return std::make_unique<NoContextWatch>();
}

} // namespace engine
