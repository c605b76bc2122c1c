/*
 * Compares a new draw list with a stored copy of an earlier one, item by item, in order and with
 * exact equality. The copy changes only in keep(), so same() measures against the last list handed
 * to that method.
 */
#include "engine/shown_frame.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

bool same_point(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

bool ShownFrame::same(const std::vector<DrawItem>& items) const {
    // Without any_, an empty first list would equal the empty shown_ and count as already on
    // screen.
    if (!any_ || items.size() != shown_.size()) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& d = items[i];
        const Shown& s = shown_[i];
        if (d.alpha != s.alpha || !same_point(d.pixel_size, s.pixel_size)) return false;
        for (int c = 0; c < 4; ++c)
            if (!same_point(d.corners[c], s.corners[c])) return false;
        // A null image compares as empty text, which is what keep() stores for it.
        if ((d.image ? *d.image : std::string()) != s.image) return false;
    }
    return true;
}

void ShownFrame::keep(const std::vector<DrawItem>& items) {
    any_ = true;
    shown_.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& d = items[i];
        Shown& s = shown_[i];
        if (d.image)
            s.image = *d.image;
        else
            s.image.clear();
        std::copy(std::begin(d.corners), std::end(d.corners), std::begin(s.corners));
        s.alpha = d.alpha;
        s.pixel_size = d.pixel_size;
    }
}

} // namespace engine
