// Timed sequences: C++20 coroutines that wait and go on in a later frame.
//
//   Sequence LoadingDot::dott_0() {
//       co_await wait(GameSeconds{speedd});
//       ...
//   }
//
// A sequence is lazy until Component::start hands it to the scheduler, which runs its first steps
// at once. A sequence may co_await another Sequence (the inner one runs at once and the outer one
// goes on when it ends). Going into and out of an awaited sequence never resumes a frame from
// inside another: the frame hands the next one to its slot and the scheduler resumes it, so the
// stack stays flat and no tail calls are needed (browsers without WebAssembly tail calls run it).
// Waits:
//   wait(GameSeconds{s})  until s seconds of game time have passed; always ends on a later frame,
//                         also for s <= 0.
//   wait(RealSeconds{s})  the same on the real-time clock.
//   next_frame()          one frame.
// Time is sampled once per frame, so every sequence resumed in a frame sees the same "now".
//
// A sequence belongs to the object of the component that started it and is destroyed when that
// object is deactivated or destroyed, or when the scene ends; it is then never resumed. Rules for
// writing one: take no reference parameters, never make a capturing lambda a coroutine, and after
// every co_await re-find what may have gone. A Fault or other exception ends the sequence with
// one line in the debug log.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Scheduler;

struct GameSeconds {
    double value = 0;
};
struct RealSeconds {
    double value = 0;
};

// One started root sequence and where its innermost frame waits.
struct SequenceSlot {
    enum class Wake { now, frame, game, real };
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;
    Wake wake = Wake::now;
    double until = 0;
    std::uint64_t after_frame = 0;
    bool done = false;
    bool cancelled = false;
    bool running = false;
    bool hop = false; // leaf was handed on (into an awaited sequence or back out of one): run it now
};

class [[nodiscard]] Sequence {
  public:
    struct promise_type {
        SequenceSlot* slot = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    // Awaiting a sequence runs it at once inside the awaiting one.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            bool await_ready() noexcept { return !child || child.done(); }
            void await_suspend(Handle parent) noexcept {
                SequenceSlot* slot = parent.promise().slot;
                child.promise().slot = slot;
                child.promise().continuation = parent;
                slot->leaf = child;
                slot->hop = true;
            }
            void await_resume() {
                if (child && child.promise().error) std::rethrow_exception(child.promise().error);
            }
        };
        return Awaiter{handle_};
    }

    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitAwaiter {
    SequenceSlot::Wake wake;
    double seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() noexcept {}
};

inline WaitAwaiter wait(GameSeconds s) {
    return {SequenceSlot::Wake::game, s.value};
}
inline WaitAwaiter wait(RealSeconds s) {
    return {SequenceSlot::Wake::real, s.value};
}
inline WaitAwaiter next_frame() {
    return {SequenceSlot::Wake::frame, 0};
}

// Runs the sequences of one world. The world owns it and tells it the time of each frame.
class Scheduler {
  public:
    struct Clock {
        std::uint64_t frame = 0;
        double game = 0;
        double real = 0;
    };
    // Reports a sequence that ended with an exception.
    using ErrorReport = void (*)(void* user, Component* owner, const std::string& what);

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler() { clear(); }

    void set_clock(const Clock& clock) { clock_ = clock; }
    const Clock& clock() const { return clock_; }
    void set_error_report(ErrorReport report, void* user) {
        report_ = report;
        report_user_ = user;
    }

    // Takes the sequence over and runs its first steps now.
    void start(Component* owner, Sequence sequence);
    // Resumes every sequence whose wait is over; sequences started meanwhile wait for next time.
    void resume_due();
    // Marks the sequences owned by components for which `dead` says true; they are never resumed
    // and are destroyed at the next sweep.
    template <class Pred> void cancel_if(Pred dead) {
        for (auto& s : slots_)
            if (!s->done && !s->cancelled && dead(s->owner)) s->cancelled = true;
        sweep();
    }
    // Seconds from the last frame's clock until the first sequence is due, on the clock it waits
    // by: 0 when one waits for the next frame, infinity when none waits.
    double next_due() const;
    // Destroys every sequence (a scene change).
    void clear();
    std::size_t alive() const;

  private:
    friend struct WaitAwaiter;
    friend struct Sequence::promise_type::FinalAwaiter;
    void run(SequenceSlot& slot);
    void sweep();

    Clock clock_;
    std::vector<std::unique_ptr<SequenceSlot>> slots_;
    ErrorReport report_ = nullptr;
    void* report_user_ = nullptr;
    int depth_ = 0;
};

} // namespace engine
