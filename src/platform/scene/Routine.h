// Routines: C++20 coroutines run on behalf of a component.
//
//   Routine Blink(float seconds) { co_await WaitSeconds(seconds); Hide(); }
//   RoutineHandle h = StartRoutine(Blink(2));
//
// Starting runs the first step at once. Between steps a routine waits one frame, game seconds
// (scaled time: frozen while the time scale is 0), real seconds, or the end of the frame. It
// ends when it returns, when stopped by its handle, or when its owner's object is deactivated or
// the owner destroyed; disabling the owner does not end it. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>

namespace ps {

class Component;

enum class RoutineWait : std::uint8_t { None, Frame, GameSeconds, RealSeconds, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double seconds = 0.0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = wait;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await NextFrame(): resume in the next frame, after that frame's ticks.
inline detail::WaitAwaiter NextFrame() { return {RoutineWait::Frame, 0.0}; }
// co_await WaitSeconds(s): resume once s game seconds have passed (never in the same frame).
inline detail::WaitAwaiter WaitSeconds(double s) { return {RoutineWait::GameSeconds, s}; }
// co_await WaitRealSeconds(s): like WaitSeconds, in unscaled real time.
inline detail::WaitAwaiter WaitRealSeconds(double s) { return {RoutineWait::RealSeconds, s}; }
// co_await EndOfFrame(): resume at the end of this frame, after onLateTick and rendering.
inline detail::WaitAwaiter EndOfFrame() { return {RoutineWait::EndOfFrame, 0.0}; }

struct RoutineState;

// Refers to a started routine; stays safe to use after the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineState> state_;
};

}  // namespace ps
