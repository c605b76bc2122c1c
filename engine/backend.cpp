/*
 * Looks up picture masks and implements a backend that records what it is asked to do. Events
 * queued through push() wait in pending_ until poll() moves them out, and masks set by name answer
 * later opacity() calls. Sounds become entries in voices, which these methods flag but do not
 * erase, so the numbers start() hands out keep pointing at the same entry.
 */
#include "engine/backend.h"

#include <algorithm>

namespace engine {

Opacity AlphaMask::at(Vec2 uv) const {
    if (width <= 0 || height <= 0 || cells.size() != static_cast<std::size_t>(width * height))
        return Opacity::unknown;
    // Written as a negated range test so that a NaN coordinate also ends here, before the casts to
    // int.
    if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) return Opacity::clear;
    // A coordinate of exactly 1 would land one past the last cell: with width 4, 0.5 gives cell 2,
    // while 1 gives 4 and is pulled back to 3.
    const int x = std::min(width - 1, static_cast<int>(uv.x * static_cast<float>(width)));
    const int y = std::min(height - 1, static_cast<int>(uv.y * static_cast<float>(height)));
    return cells[static_cast<std::size_t>(y * width + x)] ? Opacity::opaque : Opacity::clear;
}

void NullBackend::set_mask(const std::string& image, const std::vector<std::string>& rows) {
    AlphaMask m;
    m.height = static_cast<int>(rows.size());
    // The first row sets the width: longer rows are cut to it and shorter ones padded with clear
    // cells.
    m.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows)
        for (int x = 0; x < m.width; ++x)
            m.cells.push_back(x < static_cast<int>(row.size()) && row[x] == '#' ? 1 : 0);
    masks_[image] = std::move(m);
}

Opacity NullBackend::opacity(const std::string& image, Vec2 uv) const {
    auto it = masks_.find(image);
    return it == masks_.end() ? Opacity::unknown : it->second.at(uv);
}

void NullBackend::poll(std::vector<InputEvent>& events, bool&) {
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

int NullBackend::start(const AudioClip& clip, bool loop, float) {
    voices.push_back({clip.path, loop});
    // The size after the push is the new index plus one, so the first voice is 1 and 0 stays free
    // for none.
    return static_cast<int>(voices.size());
}

void NullBackend::pause(int voice) {
    if (voice > 0 && voice <= static_cast<int>(voices.size())) voices[voice - 1].paused = true;
}

void NullBackend::resume(int voice) {
    if (voice > 0 && voice <= static_cast<int>(voices.size())) voices[voice - 1].paused = false;
}

void NullBackend::stop(int voice) {
    if (voice > 0 && voice <= static_cast<int>(voices.size())) voices[voice - 1].stopped = true;
}

bool NullBackend::playing(int voice) const {
    // Looping voices play until stopped; one-shots are taken as finished at once.
    if (voice <= 0 || voice > static_cast<int>(voices.size())) return false;
    const Voice& v = voices[voice - 1];
    return !v.stopped && v.loop;
}

} // namespace engine
