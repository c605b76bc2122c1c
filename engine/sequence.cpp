/*
 * Drives coroutines from the loop in run(): a frame that passes control on leaves the next one in
 * its slot's leaf and sets hop, and the loop resumes it. start() runs a sequence to its first
 * wait, and resume_due() goes on with it by the clock set beforehand. Slots that ended or were
 * cancelled stay listed until a sweep.
 */
#include "engine/sequence.h"

#include <algorithm>
#include <limits>

namespace engine {

void Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (!p.slot) return;
    // An awaited sequence hands control back to its parent; one without a parent is the root, and
    // its end ends the slot.
    if (p.continuation) {
        p.slot->leaf = p.continuation;
        p.slot->hop = true;
    } else {
        p.slot->done = true;
    }
}

void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept {
    SequenceSlot* slot = h.promise().slot;
    const auto& clock = slot->scheduler->clock();
    slot->leaf = h;
    slot->wake = wake;
    slot->after_frame = clock.frame;
    slot->until = (wake == SequenceSlot::Wake::game ? clock.game : clock.real) + seconds;
}

void Scheduler::start(Component* owner, Sequence sequence) {
    auto handle = sequence.release();
    if (!handle) return;
    auto slot = std::make_unique<SequenceSlot>();
    slot->scheduler = this;
    slot->owner = owner;
    slot->root = handle;
    slot->leaf = handle;
    handle.promise().slot = slot.get();
    SequenceSlot& ref = *slot;
    // Listed before it runs, since its first steps may start other sequences and make the list
    // reallocate; `ref` is to the heap slot, which does not move.
    slots_.push_back(std::move(slot));
    run(ref);
}

void Scheduler::run(SequenceSlot& slot) {
    slot.running = true;
    ++depth_;
    do {
        // Cleared before each resume, because the resumed frame may set it again; a wait leaves it
        // false and ends the loop.
        slot.hop = false;
        slot.leaf.resume();
    } while (slot.hop);
    --depth_;
    slot.running = false;
    if (slot.done) {
        auto root = std::coroutine_handle<Sequence::promise_type>::from_address(slot.root.address());
        // Only the root's error is looked at: an awaited sequence's error is rethrown in its
        // parent, which may catch it.
        if (root.promise().error && report_) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(root.promise().error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            report_(report_user_, slot.owner, what);
        }
    }
}

double Scheduler::next_due() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& s : slots_) {
        if (s->done || s->cancelled) continue;
        double left = 0;
        if (s->wake == SequenceSlot::Wake::game) left = s->until - clock_.game;
        if (s->wake == SequenceSlot::Wake::real) left = s->until - clock_.real;
        soonest = std::min(soonest, std::max(left, 0.0));
    }
    return soonest;
}

void Scheduler::resume_due() {
    // Slots may be added while we run; index and stop at the count we started with.
    const std::size_t count = slots_.size();
    // The time comparison allows for rounding of a sum of frame steps.
    constexpr double slack = 1e-9;
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        SequenceSlot& s = *slots_[i];
        if (s.done || s.cancelled || s.running) continue;
        if (clock_.frame <= s.after_frame) continue;
        bool due = true;
        // Ten steps of 0.1 add up to 0.9999999999999999; without the slack a wait of 1 s would end
        // a frame late.
        if (s.wake == SequenceSlot::Wake::game) due = clock_.game + slack >= s.until;
        if (s.wake == SequenceSlot::Wake::real) due = clock_.real + slack >= s.until;
        if (due) run(s);
    }
    sweep();
}

void Scheduler::sweep() {
    if (depth_ > 0) return; // never destroy a frame while one of ours is on the stack
    // Taken off the list before being destroyed, so that destructors run by a dying frame find the
    // list already whole.
    std::vector<std::unique_ptr<SequenceSlot>> dead;
    auto keep = std::stable_partition(slots_.begin(), slots_.end(),
                                      [](const auto& s) { return !(s->done || s->cancelled); });
    std::move(keep, slots_.end(), std::back_inserter(dead));
    slots_.erase(keep, slots_.end());
    for (auto& s : dead)
        s->root.destroy();
}

void Scheduler::clear() {
    for (auto& s : slots_)
        s->cancelled = true;
    // Does nothing when called from inside a sequence; the marks then keep the slots from being
    // resumed until a later sweep.
    sweep();
}

std::size_t Scheduler::alive() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->done && !s->cancelled; }));
}

} // namespace engine
