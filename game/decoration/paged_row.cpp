/*
 * Keeps two arrows in step with the local x of the row it sits on, and turns a sideways swipe over
 * the row's buttons into a press of one of them. Each update looks for a swipe first, then
 * refreshes the arrows. The row is never moved here; the arrow's own press handler does that.
 */
#include "game/decoration/paged_row.h"

#include "engine/object.h"
#include "engine/sprite.h"
#include "game/touch_button/touch_button.h"

#include <algorithm>
#include <cmath>

namespace game::decoration {

void paged_row::describe(engine::ComponentInfo<paged_row>& info) {
    info.field("back_arrow", &paged_row::back_arrow)
        .field("next_arrow", &paged_row::next_arrow)
        .field("page_width", &paged_row::page_width)
        .field("pages", &paged_row::pages)
        .field("dimmed_alpha", &paged_row::dimmed_alpha)
        .field("alpha", &paged_row::alpha)
        .field("swipe_distance", &paged_row::swipe_distance);
}

void paged_row::update() {
    swipe();
    refresh();
}

void paged_row::swipe() {
    if (swipe_distance <= 0) return;
    for (engine::Object* child : object().children()) {
        if (!child->active_self()) continue;
        for (const auto& c : child->components()) {
            auto* button = dynamic_cast<touch_button::TouchButtonCore*>(c.get());
            if (!button || !button->is_active_and_enabled() || !button->viewCamera) continue;
            const auto pointer = button->press_pointer();
            if (!pointer) continue;
            const engine::Vec3 from = button->viewCamera->screen_to_world(pointer->from, 0);
            const engine::Vec3 at = button->viewCamera->screen_to_world(pointer->at, 0);
            const float dx = at.x - from.x;
            // With a swipe_distance of 0.7, 0.8 across and 0.5 up is a swipe; 0.8 across and 0.9
            // up is not, nor is an exact diagonal.
            if (std::abs(dx) < swipe_distance || std::abs(dx) <= std::abs(at.y - from.y)) continue;
            // Given up before the arrow is checked, so a swipe towards an unset arrow still ends
            // the press.
            button->hand_over(nullptr);
            // The arrow on the side the row comes from: a swipe to the left brings the next page.
            engine::Object* arrow = dx < 0 ? next_arrow : back_arrow;
            if (!arrow) return;
            for (const auto& a : arrow->components())
                if (auto* paging = dynamic_cast<touch_button::TouchButtonCore*>(a.get());
                    paging && paging->is_active_and_enabled()) {
                    refresh(); // its `available` as the row stands now
                    paging->complete_without_pointer();
                    return;
                }
            return;
        }
    }
}

void paged_row::refresh() {
    const float x = object().local_position().x;
    // One hundredth of a page counts as being on the page; the floor keeps the margin above zero
    // when page_width is 0.
    const float near = std::max(std::abs(page_width) * 0.01f, 1e-4f);
    // Three pages of width 10 put the last at x -20. Fewer than one page counts as one, which dims
    // both arrows at x 0.
    const float last = -static_cast<float>(std::max(pages, 1) - 1) * page_width;
    auto set = [&](engine::Object* arrow, bool can_page) {
        if (!arrow) return;
        if (auto* sprite = arrow->get<engine::Sprite>()) sprite->alpha = can_page ? alpha : dimmed_alpha;
        // Faded, its buttons answer a press with their soft "no" and page nothing.
        for (const auto& c : arrow->components())
            if (auto* button = dynamic_cast<touch_button::TouchButtonCore*>(c.get()))
                button->available = can_page;
    };
    set(back_arrow, x < -near);
    set(next_arrow, x > last + near);
}

} // namespace game::decoration
