// paged_row: dims the arrow that cannot page the row on screen any further.
//
// It sits on a row that the arrows page (the category row, a strip's row) and, while that row is
// shown, keeps the arrows' pictures in step with its position: the back arrow dimmed on the first
// page, the next arrow dimmed on the last. Only the row on screen is active, so only its
// paged_row works; it reads the row's position and writes the arrows' sprite alpha and whether
// their buttons are `available` (a faded arrow answers with its soft "no" and pages nothing).
// The paging itself stays with the grid and strip controllers.
//
// A sideways swipe along the row pages it as the arrows do: a press on one of the row's buttons
// whose pointer goes `swipe_distance` world units to the side (more than it goes up or down) gives
// its pointer up, so it places or opens nothing, and completes the arrow's press that way (the
// next arrow for a swipe to the left): the same handler, the same page, and at the faded end the
// same soft "no". One swipe pages once, however far it goes.
#pragma once

#include "engine/component.h"
#include "engine/registry.h"

#include <cstdint>

namespace game::decoration {

class paged_row : public engine::Component {
  public:
    static void describe(engine::ComponentInfo<paged_row>& info);

    engine::Object* back_arrow = nullptr; // "back_arrow"
    engine::Object* next_arrow = nullptr; // "next_arrow"
    float page_width = 0;                 // "page_width": local x units from one page to the next
    std::int32_t pages = 2;               // "pages": the first page is at x 0, the next ones to the left
    float dimmed_alpha = 0.35f;           // "dimmed_alpha": an arrow that cannot page
    float alpha = 1;                      // "alpha": an arrow that can
    float swipe_distance = 0.7f;          // "swipe_distance": world units; 0: no swiping

    void on_enable() override { refresh(); }
    void update() override;

  private:
    void refresh();
    // Pages the row for a press on one of its buttons that has become a swipe.
    void swipe();
};

} // namespace game::decoration
