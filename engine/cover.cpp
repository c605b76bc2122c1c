#include "engine/cover.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Whether `p` lies inside the convex quad `q` (either winding), its edges included: a copy placed
// exactly over another counts as covered, with a hundredth of a pixel to spare for rounding.
bool inside(const Vec2 (&q)[4], Vec2 p) {
    bool left = false, right = false;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float cross = ex * (p.y - a.y) - ey * (p.x - a.x);
        const float slack = 0.01f * std::hypot(ex, ey);
        left = left || cross > slack;
        right = right || cross < -slack;
        if (left && right) return false;
    }
    return true;
}

bool same_place(const DrawItem& a, const DrawItem& b) {
    for (int i = 0; i < 4; ++i)
        if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y) return false;
    return *a.image == *b.image;
}

} // namespace

void drop_covered(std::vector<DrawItem>& items, const Backend& backend) {
    std::vector<const DrawItem*> covers; // opaque items seen so far, from the front
    std::vector<const DrawItem*> whole;  // items at full alpha seen so far, from the front
    std::vector<bool> hidden(items.size(), false);
    bool any = false;
    for (std::size_t k = items.size(); k-- > 0;) {
        const DrawItem& item = items[k];
        if (!item.image) continue;
        hidden[k] =
            std::any_of(covers.begin(), covers.end(),
                        [&](const DrawItem* c) {
                            return std::all_of(std::begin(item.corners), std::end(item.corners),
                                               [&](Vec2 p) { return inside(c->corners, p); });
                        }) ||
            std::any_of(whole.begin(), whole.end(), [&](const DrawItem* c) { return same_place(item, *c); });
        any = any || hidden[k];
        if (hidden[k] || item.alpha < 1) continue;
        whole.push_back(&item);
        if (backend.opaque(*item.image)) covers.push_back(&item);
    }
    if (!any) return;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (!hidden[k]) items[kept++] = items[k];
    items.resize(kept);
}

} // namespace engine
