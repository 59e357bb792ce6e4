// Downloads with retries: a failure that a later attempt may mend is tried again after a wait.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "common/run_stop.h"
#include "download/download.h"

namespace kestrova {

// The waits before the second and the third attempt.
struct RetryWaits {
    std::chrono::milliseconds beforeSecond{1'000};
    std::chrono::milliseconds beforeThird{2'000};
    // A 429 or 503 answer that names its wait in Retry-After gets that wait instead, up to this.
    std::chrono::milliseconds retryAfterBound{120'000};
};

// Told before a wait that a site's Retry-After made longer than the scheduled one: the answer
// that asked, and the wait.
using LongWaitTold =
    std::function<void(const DownloadResult& answer, std::chrono::milliseconds wait)>;

// Asked before each further attempt after `failed`: false gives up with that failure (an outage
// that has outlasted its limit).
using RetryAllowed = std::function<bool(const DownloadResult& failed)>;

// Three attempts in all for a retryable failure, waiting 1 s then 2 s (or what the site's
// Retry-After asks, up to the bound); a stop ends a wait at once and the attempts within 100 ms.
// Each attempt is a fresh request exactly like the first. `lastAttemptStarted`, when given, gets
// the time the attempt that gave the result began: the site's answer time is measured from it.
DownloadResult DownloadWithRetries(
    const DownloadRequest& request, const std::filesystem::path& path, const RunStop& stop,
    const RetryWaits& waits = {}, const LongWaitTold& longWaitTold = {},
    std::chrono::steady_clock::time_point* lastAttemptStarted = nullptr,
    const RetryAllowed& retryAllowed = {});

// The wait before the next attempt after `failed`: the scheduled one, or the answer's own.
std::chrono::milliseconds WaitBeforeRetry(const DownloadResult& failed,
                                          std::chrono::milliseconds scheduled,
                                          const RetryWaits& waits);

}  // namespace kestrova
