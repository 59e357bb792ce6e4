#include "download/download_retry.h"

#include <algorithm>
#include <thread>

#include "download/download_reason.h"

namespace kestrova {

bool WaitUnlessStopped(std::chrono::milliseconds duration, const StopCheck& stopRequested) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kSlice{20};
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        if (stopRequested && stopRequested())
            return false;
        const Clock::time_point now = Clock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, end - now));
    }
}

DownloadResult DownloadWithRetries(const DownloadRequest& request,
                                   const std::filesystem::path& path,
                                   const StopCheck& stopRequested, const RetryWaits& waits) {
    const std::chrono::milliseconds waitBefore[] = {std::chrono::milliseconds(0),
                                                    waits.beforeSecond, waits.beforeThird};
    DownloadResult result;
    for (std::chrono::milliseconds wait : waitBefore) {
        if (wait.count() > 0 && !WaitUnlessStopped(wait, stopRequested))
            return failed::Stopped();
        result = DownloadToFile(request, path, stopRequested);
        if (result.status != DownloadStatus::Failed || !result.retryable)
            return result;
    }
    return result;
}

}  // namespace kestrova
