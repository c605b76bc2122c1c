// paged_row: dims the arrow that cannot page the row on screen any further.
//
// It sits on a row that the arrows page (the category row, a strip's row) and, while that row is
// shown, keeps the arrows' pictures in step with its position: the back arrow dimmed on the first
// page, the next arrow dimmed on the last. Only the row on screen is active, so only its
// paged_row works; it reads the row's position and writes the arrows' sprite alpha and whether
// their buttons are `available` (a faded arrow answers with its soft "no" and pages nothing).
// The paging itself stays with the grid and strip controllers.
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

    void on_enable() override { refresh(); }
    void update() override { refresh(); }

  private:
    void refresh();
};

} // namespace game::decoration
