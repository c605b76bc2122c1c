// loading_dot: the start-up scene's three loading dots and its automatic move to "main".
//
// When the start-up scene starts, two sequences run side by side: the dots cycle (dott_0, dot_1,
// dot_2, each starting the next) and scene_loadd, which loads "main" after 3 seconds whatever point
// the cycle has reached. The dots are found by their exact names each time a step runs and only
// their sprite drawing is switched, so the objects stay active and findable.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/sequence.h"

#include <string>

namespace game::scene_flow {

class loading_dot : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<loading_dot>& info);

    float speedd = 0.25f; // "speedd": seconds per step of the dots cycle

    void scene_start() override;

    engine::Sequence dott_0();
    engine::Sequence dot_1();
    engine::Sequence dot_2();
    engine::Sequence scene_loadd();

  private:
    void set_drawn(const std::string& dot, bool on);
};

} // namespace game::scene_flow
