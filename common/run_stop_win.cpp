// Windows side of the run's stop: a manual-reset event, set when the stop is raised. The console
// handler (a thread of its own) may set it.
#include <windows.h>

#include <system_error>

#include "common/run_stop.h"

namespace kestrova {

struct RunStop::Waitable {
    HANDLE event = nullptr;
};

RunStop::RunStop() : waitable_(std::make_unique<Waitable>()) {
    waitable_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (waitable_->event == nullptr)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot make the run's stop");
}

RunStop::~RunStop() {
    CloseHandle(waitable_->event);
}

void RunStop::Raise() noexcept {
    raised_.store(true, std::memory_order_release);
    SetEvent(waitable_->event);
}

void RunStop::WaitForWake(Clock::time_point deadline) const {
    // Whole milliseconds, rounded up so that the wait never ends early; long waits in turns.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const DWORD timeout = left <= 0            ? 0
                          : left < 0x7FFF'FFFF ? static_cast<DWORD>(left)
                                               : 0x7FFF'FFFF;
    WaitForSingleObject(waitable_->event, timeout);
}

}  // namespace kestrova
