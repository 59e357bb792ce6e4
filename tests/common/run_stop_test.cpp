// A run's stop ends a wait at its deadline, or at once when it is raised, from any thread.
#include "common/run_stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using Clock = RunStop::Clock;

TEST(RunStop, AWaitEndsAtItsDeadlineUnlessTheStopIsRaised) {
    RunStop stop;
    EXPECT_FALSE(stop.IsRaised());
    const Clock::time_point deadline = Clock::now() + 30ms;
    EXPECT_TRUE(stop.WaitUntil(deadline));
    EXPECT_GE(Clock::now(), deadline) << "the wait ended early";
    EXPECT_TRUE(stop.WaitFor(0ms));

    stop.Raise();
    stop.Raise();  // raising twice changes nothing
    EXPECT_TRUE(stop.IsRaised());
    EXPECT_FALSE(stop.WaitFor(1h));  // at once: the test would time out otherwise
    EXPECT_FALSE(stop.WaitFor(0ms));
}

// An hour's wait, ended by a stop another thread raises while it waits.
TEST(RunStop, AStopFromAnotherThreadEndsAWaitInProgress) {
    RunStop stop;
    RunStop waiting;  // raised by the waiter once it is about to wait
    bool waitedToTheEnd = true;
    std::thread waiter([&] {
        waiting.Raise();
        waitedToTheEnd = stop.WaitFor(1h);
    });
    waiting.WaitFor(1h);
    stop.Raise();
    waiter.join();
    EXPECT_FALSE(waitedToTheEnd);
}

}  // namespace
}  // namespace kestrova::test
