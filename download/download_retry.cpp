/*
 * Repeats a download while its failure is retryable and the caller's check permits, pausing before
 * each new attempt. The result of one attempt decides both whether another follows and how long
 * the pause lasts. The same stop flag is handed to the running download and watched during the
 * pauses.
 */
#include "download/download_retry.h"

#include <algorithm>

#include "download/download_reason.h"

namespace kestrova {

std::chrono::milliseconds WaitBeforeRetry(const DownloadResult& failed,
                                          std::chrono::milliseconds scheduled,
                                          const RetryWaits& waits) {
    // Only "too many requests" and "unavailable" name a wait; elsewhere the header means nothing.
    if (!failed.retryAfter || (failed.httpStatus != 429 && failed.httpStatus != 503))
        return scheduled;
    // The answer's wait also replaces a longer scheduled one. With the default bound, 300 s
    // becomes 120 s, while 0 s retries at once.
    return std::min<std::chrono::milliseconds>(*failed.retryAfter, waits.retryAfterBound);
}

DownloadResult DownloadWithRetries(const DownloadRequest& request,
                                   const std::filesystem::path& path, const RunStop& stop,
                                   const RetryWaits& waits, const LongWaitTold& longWaitTold,
                                   std::chrono::steady_clock::time_point* lastAttemptStarted,
                                   const RetryAllowed& retryAllowed) {
    const std::chrono::milliseconds scheduled[] = {waits.beforeSecond, waits.beforeThird};
    const StopCheck stopRequested = [&stop] { return stop.IsRaised(); };
    const auto attempt = [&] {
        // Overwritten by each attempt; a stop during a wait leaves the start of the attempt before
        // it.
        if (lastAttemptStarted != nullptr)
            *lastAttemptStarted = std::chrono::steady_clock::now();
        return DownloadToFile(request, path, stopRequested);
    };
    DownloadResult result = attempt();
    for (const std::chrono::milliseconds next : scheduled) {
        // The order matters: retryAllowed is asked only about retryable failures, never about a
        // success.
        if (result.status != DownloadStatus::Failed || !result.retryable ||
            (retryAllowed && !retryAllowed(result)))
            return result;
        const std::chrono::milliseconds wait = WaitBeforeRetry(result, next, waits);
        // The scheduled waits pass unseen; a longer one the site asked for is told.
        if (wait > next && longWaitTold)
            longWaitTold(result, wait);
        if (!stop.WaitFor(wait))
            return failed::Stopped();
        result = attempt();
    }
    // Reached only after the third attempt, whose result goes back whatever it is, without asking
    // retryAllowed.
    return result;
}

}  // namespace kestrova
