// A run's stop request: raised once by a front end (Cancel, a closed window, Ctrl-C, a signal)
// and never lowered. The engine looks at it between page lines and waits on it in every pause,
// so a wait ends at its deadline, or at once when the stop is raised, with no polling.
// The platform's side: run_stop_posix.cpp (a pipe and a timer), run_stop_win.cpp (an event).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace kestrova {

class RunStop {
  public:
    using Clock = std::chrono::steady_clock;

    // Throws std::system_error when the system gives nothing to wait on (no descriptor left).
    RunStop();
    ~RunStop();
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    // Any thread. Safe in a POSIX signal handler (an atomic store and one write()) and in a
    // Windows console handler, which runs on a thread of its own.
    void Raise() noexcept;
    bool IsRaised() const noexcept { return raised_.load(std::memory_order_acquire); }

    // Waits until `deadline`: true when it came, false when the stop was raised (at once when it
    // already was).
    bool WaitUntil(Clock::time_point deadline) const;
    bool WaitFor(Clock::duration duration) const { return WaitUntil(Clock::now() + duration); }

  private:
    struct Waitable;  // the platform's handle

    // The platform's side: returns at `deadline`, when the stop is raised, or earlier (a signal);
    // WaitUntil looks again each time.
    void WaitForWake(Clock::time_point deadline) const;

    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler raises the stop");
    std::atomic<bool> raised_{false};
    std::unique_ptr<Waitable> waitable_;
};

}  // namespace kestrova
