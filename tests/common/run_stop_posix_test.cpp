// kestrova-fetch raises the run's stop from a signal handler: the wait in progress ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "common/run_stop.h"

namespace kestrova::test {
namespace {

// A signal handler receives just the signal number, so it finds the stop through this pointer,
// which must be set before the handler is installed.
RunStop* signalledStop = nullptr;

extern "C" void RaiseOnSignal(int) {
    signalledStop->Raise();
}

TEST(RunStopPosix, ASignalHandlerEndsAWaitInProgress) {
    RunStop stop;
    signalledStop = &stop;
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = RaiseOnSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    // Taken here, not in the lambda, where it would name the signalling thread. If the signal
    // comes before the wait starts, WaitFor finds the stop raised and still returns false.
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([waiter] { ::pthread_kill(waiter, SIGUSR1); });
    const bool waitedToTheEnd = stop.WaitFor(std::chrono::hours(1));
    signaller.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_FALSE(waitedToTheEnd);
    EXPECT_TRUE(stop.IsRaised());
}

}  // namespace
}  // namespace kestrova::test
