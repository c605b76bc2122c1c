// Where a frame differs from the one before it: what a backend that keeps the last frame's picture
// must draw again, and nothing more.
//
// Two draw lists (back to front) are compared item by item. Outside the box round every item that
// is not drawn alike, each pixel is covered by the same items in the same order in both, so it
// comes out the same: only the box needs drawing again. Items are alike when `same` says so (the
// same picture, corners and alpha) and are measured by their `corners`, in whatever pixels those
// are given.
#pragma once

#include "engine/math.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace engine {

// An upright box; empty until something is added.
struct Box {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
    float x1 = -std::numeric_limits<float>::infinity(), y1 = x1;

    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    template <class Item> void add_corners(const Item& item) {
        for (const auto& c : item.corners)
            add({c.x, c.y});
    }
    bool meets(const Box& other) const {
        return !empty() && !other.empty() && x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 &&
               other.y0 <= y1;
    }
};

// The box round what `after` draws differently from `before`. Where both lists are as long, the
// items at each place are compared; else the longest run alike at their start and at their end is
// left out and everything between goes in the box (an item put in or taken out moves all that
// comes after it one place along).
template <class Item, class Same>
Box changed_box(const std::vector<Item>& before, const std::vector<Item>& after, Same same) {
    const std::size_t n = before.size(), m = after.size();
    std::size_t head = 0;
    while (head < n && head < m && same(before[head], after[head]))
        ++head;
    std::size_t tail = 0;
    while (head + tail < n && head + tail < m && same(before[n - 1 - tail], after[m - 1 - tail]))
        ++tail;
    Box box;
    for (std::size_t i = head; i + tail < n; ++i)
        if (n != m || !same(before[i], after[i])) box.add_corners(before[i]);
    for (std::size_t i = head; i + tail < m; ++i)
        if (n != m || !same(before[i], after[i])) box.add_corners(after[i]);
    return box;
}

} // namespace engine
