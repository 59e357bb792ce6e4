// POSIX side of the run's stop (Linux): a pipe whose read end becomes readable when the stop is
// raised, and a timer descriptor for the deadline of each wait. Writing one byte is
// async-signal-safe, so a signal handler can raise the stop.
#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/run_stop.h"

namespace kestrova {

namespace {

timespec TimespecOf(std::chrono::nanoseconds duration) {
    return {static_cast<time_t>(duration.count() / 1'000'000'000),
            static_cast<long>(duration.count() % 1'000'000'000)};
}

// A Linux timer that becomes readable at an instant of the steady clock (CLOCK_MONOTONIC);
// Fd() is -1 when none could be made, and the wait falls back to a timeout.
class DeadlineTimer {
  public:
    explicit DeadlineTimer(RunStop::Clock::time_point deadline)
        : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
        static_assert(RunStop::Clock::is_steady);
        itimerspec at{};
        at.it_value = TimespecOf(
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()));
        if (fd_ >= 0 && ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DeadlineTimer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    int Fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

struct RunStop::Waitable {
    int readEnd = -1;
    int writeEnd = -1;
};

RunStop::RunStop() : waitable_(std::make_unique<Waitable>()) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the run's stop");
    waitable_->readEnd = ends[0];
    waitable_->writeEnd = ends[1];
}

RunStop::~RunStop() {
    ::close(waitable_->readEnd);
    ::close(waitable_->writeEnd);
}

void RunStop::Raise() noexcept {
    if (raised_.exchange(true, std::memory_order_acq_rel))
        return;
    // The byte is never read: the pipe stays readable, so every later wait ends at once.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(waitable_->writeEnd, &byte, 1);
    errno = savedErrno;
}

void RunStop::WaitForWake(Clock::time_point deadline) const {
    // An absolute timer wakes the wait at its deadline: a poll() timeout would end late by a
    // thousandth of itself (the kernel's slack for poll), half a millisecond for the spot pause.
    const DeadlineTimer timer(deadline);
    pollfd ready[2] = {{waitable_->readEnd, POLLIN, 0}, {timer.Fd(), POLLIN, 0}};
    if (timer.Fd() >= 0) {
        ::poll(ready, 2, -1);
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    const timespec timeout = TimespecOf(std::max(left, std::chrono::nanoseconds(0)));
    ::ppoll(ready, 1, &timeout, nullptr);
}

}  // namespace kestrova
