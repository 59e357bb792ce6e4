// When the run may send its next request after a page: at most two pages a second, never two
// at once, and a slow site rests at least as long as it took to answer.
#pragma once

#include <algorithm>
#include <chrono>

namespace kestrova {

// A page's request: when it went out and when its answer ended (or its attempt failed).
struct PageTiming {
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point ended;
    bool answered = false;  // the site sent an answer (any status)
};

// The next request waits until `pause` has passed since the page's request started, and until
// the page's answer time has passed again since it ended. So the site's answer time is no longer
// added to the pause (a site answering in 200 ms sees a request every 500 ms, not every 700 ms),
// and a site answering in 700 ms gets 700 ms of rest. A page that got no answer (refused, timed
// out) has no answer time: the whole pause follows its end, as it always did.
inline std::chrono::steady_clock::time_point NextRequestAt(const PageTiming& page,
                                                           std::chrono::milliseconds pause) {
    if (!page.answered)
        return page.ended + pause;
    return std::max(page.started + pause, page.ended + (page.ended - page.started));
}

}  // namespace kestrova
