#include "engine/input.h"

#include "engine/backend.h"

#include <algorithm>

namespace engine {

void Input::apply(const std::vector<InputEvent>& incoming) {
    std::vector<InputEvent> events = std::move(held_back_);
    held_back_.clear();
    if (cancel_pending_) events.clear(); // held back from before the cancel: stale now
    events.insert(events.end(), incoming.begin(), incoming.end());

    // Touches that ended last frame leave the list; the rest start this frame as stationary.
    std::erase_if(fingers_, [](const Finger& f) {
        // An ended touch stays listed for one whole frame so that readers can see its last phase.
        return f.phase == TouchPhase::ended || f.phase == TouchPhase::cancelled;
    });
    for (auto& f : fingers_) {
        f.phase = TouchPhase::stationary;
        f.moved = false;
    }
    mouse_went_down_ = false;
    mouse_went_up_ = false;

    bool pressed_this_frame = false;
    bool deferring_mouse = false;
    // Fingers with an event held back: their later events wait too. Only tracked fingers are held
    // back, so this stays short however many events come.
    std::vector<std::int64_t> deferred_fingers;
    auto hold_finger = [&](const InputEvent& e) {
        held_back_.push_back(e);
        if (std::find(deferred_fingers.begin(), deferred_fingers.end(), e.finger) == deferred_fingers.end())
            deferred_fingers.push_back(e.finger);
    };
    // The cancel is played out as input: held touches end as cancelled and a held mouse button
    // reports a release. New mouse events then wait a frame, so a press can't share the frame of
    // that release.
    if (cancel_pending_) {
        cancel_pending_ = false;
        for (auto& f : fingers_)
            f.phase = TouchPhase::cancelled;
        if (mouse_held_) {
            mouse_held_ = false;
            mouse_went_up_ = true;
            deferring_mouse = true;
        }
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        using K = InputEvent::Kind;
        if (e.kind == K::mouse_down || e.kind == K::mouse_up || e.kind == K::mouse_move) {
            if (deferring_mouse) {
                held_back_.push_back(e);
                continue;
            }
            // Down, up, down arriving together take three frames: the first down now, the up in
            // the next, the second down in the one after.
            if ((e.kind == K::mouse_up && pressed_this_frame) ||
                (e.kind == K::mouse_down && mouse_went_up_)) {
                // A press and a release never share a frame: the later one (and what follows it)
                // waits for the next, so the object under each hears of both in order.
                held_back_.push_back(e);
                deferring_mouse = true;
                continue;
            }
            mouse_position_ = e.position;
            if (e.kind == K::mouse_down && !mouse_held_) {
                mouse_held_ = true;
                mouse_went_down_ = true;
                pressed_this_frame = true;
            } else if (e.kind == K::mouse_up && mouse_held_) {
                mouse_held_ = false;
                mouse_went_up_ = true;
            }
            continue;
        }
        // Finished touches are skipped, so a platform id used again within the frame starts a new
        // touch instead of reviving the old entry.
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
            return f.platform_id == e.finger && f.phase != TouchPhase::ended &&
                   f.phase != TouchPhase::cancelled;
        });
        if (std::find(deferred_fingers.begin(), deferred_fingers.end(), e.finger) != deferred_fingers.end()) {
            hold_finger(e);
            continue;
        }
        switch (e.kind) {
        case K::finger_down: {
            if (it != fingers_.end()) break;
            // A touch beyond the limit is dropped whole: with no entry here, its later moves and
            // its release find nothing to change.
            if (fingers_.size() >= max_fingers) {
                overflowed_ = true;
                break;
            }
            // Finger ids are small numbers, the lowest free one, as on phones.
            std::vector<bool> taken(fingers_.size() + 1);
            for (const Finger& f : fingers_)
                if (static_cast<std::size_t>(f.id) < taken.size())
                    taken[static_cast<std::size_t>(f.id)] = true;
            auto id = static_cast<int>(std::find(taken.begin(), taken.end(), false) - taken.begin());
            fingers_.push_back({e.finger, id, e.position, TouchPhase::began});
            break;
        }
        case K::finger_move:
            if (it == fingers_.end()) break;
            it->position = e.position;
            // A touch that moves in its first frame stays began, so its start isn't hidden from
            // readers.
            if (it->phase != TouchPhase::began) it->phase = TouchPhase::moved;
            break;
        case K::finger_up:
        case K::finger_cancel:
            if (it == fingers_.end()) break;
            // A quick tap would otherwise go from began to ended unseen. The release waits, so one
            // frame shows began and the next ended.
            if (it->phase == TouchPhase::began) {
                hold_finger(e);
                break;
            }
            // A cancel leaves the touch at its last known position.
            if (e.kind == K::finger_up) it->position = e.position;
            it->phase = e.kind == K::finger_up ? TouchPhase::ended : TouchPhase::cancelled;
            break;
        default:
            break;
        }
    }

    touches_.clear();
    for (const auto& f : fingers_)
        touches_.push_back({f.id, f.phase, f.position});
}

// Touches vanish without an ended or cancelled phase, and a held button without a release. The
// mouse position is kept.
void Input::reset() {
    touches_.clear();
    fingers_.clear();
    held_back_.clear();
    mouse_went_down_ = mouse_held_ = mouse_went_up_ = false;
}

} // namespace engine
