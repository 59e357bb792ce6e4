#include "run/outage.h"

#include <algorithm>

namespace kestrova {

bool IsOutageFailure(const DownloadResult& result) {
    if (result.status != DownloadStatus::Failed || !result.retryable)
        return false;
    // The other retryable statuses (408, 429, 500) come from a site that answers.
    switch (result.httpStatus) {
        case 408:
        case 429:
        case 500:
            return false;
        default:
            return true;
    }
}

void OutageClock::Begin(Clock::time_point since) {
    if (!since_)
        since_ = since;
}

std::optional<std::chrono::milliseconds> OutageClock::NextWait(Clock::time_point now) {
    const std::chrono::milliseconds left = rule_.limit - Lasted(now);
    if (left <= std::chrono::milliseconds(0) || rule_.waits.empty())
        return std::nullopt;
    const std::size_t step =
        std::min<std::size_t>(static_cast<std::size_t>(waits_), rule_.waits.size() - 1);
    ++waits_;
    // The last wait ends at the limit, for one last try there.
    return std::min(rule_.waits[step], left);
}

std::chrono::milliseconds OutageClock::End(Clock::time_point now) {
    const std::chrono::milliseconds lasted = Lasted(now);
    since_.reset();
    waits_ = 0;
    return lasted;
}

std::chrono::milliseconds OutageClock::Lasted(Clock::time_point now) const {
    if (!since_)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - *since_);
}

}  // namespace kestrova
