// A run's stop raised from a thread of its own after a delay (unless the test is over first), for
// a stop that must come while the code under test is busy, and when it came.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "common/run_stop.h"

namespace kestrova::test {

class DelayedStop {
  public:
    using Clock = std::chrono::steady_clock;

    // No delay: the stop is never raised.
    explicit DelayedStop(std::optional<std::chrono::milliseconds> after) {
        if (after) {
            thread_ = std::thread([this, delay = *after] {
                if (cancel_.WaitFor(delay)) {
                    raisedAt_ = Clock::now();
                    stop.Raise();
                }
            });
        }
    }
    ~DelayedStop() { Finish(); }
    DelayedStop(const DelayedStop&) = delete;
    DelayedStop& operator=(const DelayedStop&) = delete;

    // Ends the thread: when the stop was raised, if it was.
    std::optional<Clock::time_point> Finish() {
        cancel_.Raise();
        if (thread_.joinable())
            thread_.join();
        return raisedAt_;
    }

    RunStop stop;

  private:
    RunStop cancel_;
    std::optional<Clock::time_point> raisedAt_;
    std::thread thread_;
};

}  // namespace kestrova::test
