#include "download/download_retry.h"

#include <algorithm>
#include <optional>

#include "download/download_reason.h"
#include "download/retry_after.h"

namespace kestrova {

std::chrono::milliseconds WaitBeforeRetry(const DownloadResult& failed,
                                          std::chrono::milliseconds scheduled,
                                          const RetryWaits& waits,
                                          std::chrono::system_clock::time_point now) {
    // Only "too many requests" and "unavailable" name a wait; elsewhere the header means nothing.
    if (failed.retryAfter.empty() || (failed.httpStatus != 429 && failed.httpStatus != 503))
        return scheduled;
    const std::optional<std::chrono::seconds> asked = RetryAfterDelay(failed.retryAfter, now);
    if (!asked)
        return scheduled;
    return std::min<std::chrono::milliseconds>(*asked, waits.retryAfterBound);
}

DownloadResult DownloadWithRetries(const DownloadRequest& request,
                                   const std::filesystem::path& path, const RunStop& stop,
                                   const RetryWaits& waits, const LongWaitTold& longWaitTold,
                                   const RetryAllowed& retryAllowed) {
    const std::chrono::milliseconds scheduled[] = {waits.beforeSecond, waits.beforeThird};
    const StopCheck stopRequested = [&stop] { return stop.IsRaised(); };
    DownloadResult result = DownloadToFile(request, path, stopRequested);
    for (const std::chrono::milliseconds next : scheduled) {
        if (result.status != DownloadStatus::Failed || !result.retryable ||
            (retryAllowed && !retryAllowed(result)))
            return result;
        const std::chrono::milliseconds wait =
            WaitBeforeRetry(result, next, waits, std::chrono::system_clock::now());
        // The scheduled waits pass unseen; a longer one the site asked for is told.
        if (wait > next && longWaitTold)
            longWaitTold(result, wait);
        if (!stop.WaitFor(wait))
            return failed::Stopped();
        result = DownloadToFile(request, path, stopRequested);
    }
    return result;
}

}  // namespace kestrova
