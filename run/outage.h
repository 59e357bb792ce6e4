// When the site stops answering during a run. Several pages in a row that fail because the site
// cannot be reached (no connection, no answer in time, or a 502/503/504 gateway answer) are an
// outage: the run stops walking its list, waits in growing steps and tries the same page again
// after each wait, until the site answers or the outage has lasted too long. A page that fails on
// its own while the site answers its neighbours (a 404, a single reset) is no outage.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "download/download.h"

namespace kestrova {

struct OutageRule {
    // Each of these pages has already had its three attempts, so three of them are about ten
    // failed requests to different pages over several seconds: the site, not a page.
    std::int32_t pagesInARow = 3;
    // The waits of one outage in turn; the last one repeats.
    std::vector<std::chrono::milliseconds> waits{std::chrono::seconds(30), std::chrono::minutes(1),
                                                 std::chrono::minutes(2), std::chrono::minutes(5)};
    // An outage that has lasted this long ends the run as "site unreachable".
    std::chrono::milliseconds limit = std::chrono::minutes(30);
};

// A failure that says the site cannot be reached rather than that this page is broken: any
// connection or transfer failure, and the gateway answers 502, 503 and 504.
bool IsOutageFailure(const DownloadResult& result);

// The waits of one outage: which comes next, and when the run gives up.
class OutageClock {
  public:
    using Clock = std::chrono::steady_clock;

    explicit OutageClock(const OutageRule& rule) : rule_(rule) {}

    // The outage began at `since` (when its first failed page was asked for), unless one
    // already runs.
    void Begin(Clock::time_point since);
    bool Running() const { return since_.has_value(); }
    // When the running outage began; nothing when none runs.
    std::optional<Clock::time_point> Since() const { return since_; }
    // The next wait from `now`, never past the limit; nothing once the limit is reached.
    std::optional<std::chrono::milliseconds> NextWait(Clock::time_point now);
    std::int32_t WaitsSoFar() const { return waits_; }
    // The site answers again: how long the outage lasted. Ready for the next one.
    std::chrono::milliseconds End(Clock::time_point now);
    std::chrono::milliseconds Lasted(Clock::time_point now) const;

  private:
    const OutageRule& rule_;
    std::optional<Clock::time_point> since_;
    std::int32_t waits_ = 0;
};

}  // namespace kestrova
