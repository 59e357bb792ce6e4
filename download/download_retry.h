// Downloads with retries: a failure that a later attempt may mend is tried again after a wait.
// Platform-free: it sits above the download backends.
#pragma once

#include <chrono>
#include <filesystem>

#include "common/stop_check.h"
#include "download/download.h"

namespace kestrova {

// The waits before the second and the third attempt.
struct RetryWaits {
    std::chrono::milliseconds beforeSecond{1'000};
    std::chrono::milliseconds beforeThird{2'000};
};

// Three attempts in all for a retryable failure, waiting 1 s then 2 s; a stop ends a wait at once.
// Each attempt is a fresh request exactly like the first.
DownloadResult DownloadWithRetries(const DownloadRequest& request,
                                   const std::filesystem::path& path,
                                   const StopCheck& stopRequested, const RetryWaits& waits = {});

// Waits `duration`, looking at the stop check every few milliseconds; false when it asked to
// stop (at once, without waiting the rest).
bool WaitUnlessStopped(std::chrono::milliseconds duration, const StopCheck& stopRequested);

}  // namespace kestrova
