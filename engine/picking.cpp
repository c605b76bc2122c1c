/*
 * Ranks pictures by key and resolves a pointer's hits with those same keys, letting distance count
 * only when no hit is drawn.
 */
#include "engine/picking.h"

#include "engine/sprite.h"

#include <algorithm>

namespace engine {

DrawKey draw_key(const Sprite& sprite, const Canvas* canvas, std::uint32_t tree) {
    // The sprite's own layer plays no part on a canvas.
    if (canvas) return {canvas->layer, canvas->order, 1, sprite.order, tree};
    return {sprite.layer, sprite.order, 0, 0, tree};
}

std::optional<std::size_t> pick(const std::vector<PickHit>& hits) {
    std::optional<std::size_t> best;
    const bool any_drawn = std::any_of(hits.begin(), hits.end(), [](const PickHit& h) { return h.drawn; });
    if (any_drawn) {
        for (std::size_t i = 0; i < hits.size(); ++i)
            if (hits[i].drawn && (!best || hits[*best].rank < hits[i].rank)) best = i;
        return best;
    }
    // Colliders met within this of the nearest stand side by side with it in one plane.
    constexpr float same = 1e-4f;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!best || hits[i].distance < hits[*best].distance) best = i;
    // Empty `hits` leaves here, before `*best` is read.
    if (!best) return best;
    const float nearest = hits[*best].distance;
    // `nearest` stays fixed while `best` moves, so the tolerance can't creep: of hits at 2,
    // 2.00008 and 2.00016, the third never qualifies.
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (hits[i].distance <= nearest + same && hits[*best].rank < hits[i].rank) best = i;
    return best;
}

} // namespace engine
