/*
 * Estimates the rest of a run from two averages: seconds per results page and seconds per spot
 * fetched. SearchStarted marks when a page is asked for and SearchListed adds the span since that
 * mark, so the two are to be called in turn, once per search. Progress changes no counter and can
 * be asked at any moment.
 */
#include "run/run_pace.h"

#include <algorithm>

namespace kestrova {

std::chrono::seconds ShownTimeLeft(std::chrono::milliseconds left) {
    // Rounds up twice: 59,001 ms gives 60 s and stays there, while 60,001 ms gives 61 s and so 120
    // s. A negative time gives 0.
    const std::int64_t seconds = std::max<std::int64_t>(0, (left.count() + 999) / 1000);
    return std::chrono::seconds(seconds < 60 ? seconds : (seconds + 59) / 60 * 60);
}

RunPace::RunPace(Clock::time_point start, std::int32_t searchesTotal)
    : start_(start), searchesTotal_(searchesTotal), searchStart_(start) {}

void RunPace::SearchStarted(Clock::time_point now) {
    searchStart_ = now;
}

void RunPace::SearchListed(Clock::time_point now, std::int32_t spots) {
    ++searchesRead_;
    spotsKnown_ += std::max(spots, 0);
    searchTime_ += now - searchStart_;
}

RunProgress RunPace::Progress(Clock::time_point now) const {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    RunProgress progress;
    progress.searchesRead = searchesRead_;
    progress.searchesTotal = searchesTotal_;
    progress.spotsDone = spotsDone_;
    // SearchRelisted can bring the known count below the done count; the larger one keeps
    // spotsLeft from going negative.
    progress.spotsKnown = std::max(spotsKnown_, spotsDone_);
    progress.elapsed = duration_cast<milliseconds>(now - start_);
    const std::int64_t spotsFetched = spotsDone_ - spotsTaken_;
    // Rows taken from a journal say nothing of the pace: no estimate until a spot is fetched.
    if (searchesRead_ == 0 || (spotsFetched == 0 && spotsKnown_ > 0))
        return progress;

    // Seconds per results page and per spot (its download, the pause, the row).
    const double working = std::chrono::duration<double>(now - start_ - paused_).count();
    const double pageSeconds =
        std::chrono::duration<double>(searchTime_).count() / static_cast<double>(searchesRead_);
    const double spotSeconds = spotsFetched > 0
                                   ? std::max(0.0, working - pageSeconds * searchesRead_) /
                                         static_cast<double>(spotsFetched)
                                   : 0.0;
    const double spotsPerSearch =
        static_cast<double>(spotsKnown_) / static_cast<double>(searchesRead_);
    const double spotsLeft = static_cast<double>(progress.spotsKnown - spotsDone_);
    const double searchesLeft = std::max(0, searchesTotal_ - searchesRead_);
    // With 2 pages read at 5 s, 30 of 40 known spots fetched at 3 s and 3 searches left: 10 * 3 +
    // 3 * (5 + 20 * 3) = 225 s.
    const double secondsLeft =
        spotsLeft * spotSeconds + searchesLeft * (pageSeconds + spotsPerSearch * spotSeconds);
    progress.timeLeft = duration_cast<milliseconds>(std::chrono::duration<double>(secondsLeft));
    return progress;
}

}  // namespace kestrova
