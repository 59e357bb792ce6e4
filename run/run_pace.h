// How far a run has come and how long the rest should take, from the pace measured in this run
// and the hit counts its results pages gave. Spots of searches not yet made are guessed from the
// average of those made so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrova {

struct RunProgress {
    std::int32_t searchesRead = 0;   // searches whose results page has been read (or failed)
    std::int32_t searchesTotal = 0;  // the run's searches in all
    std::int64_t spotsDone = 0;
    std::int64_t spotsKnown = 0;  // done, and listed on the results pages read so far
    std::chrono::milliseconds elapsed{0};
    std::optional<std::chrono::milliseconds> timeLeft{};  // nothing until a pace is measured
};

// The time left as it is shown: whole seconds under a minute, else whole minutes (a multiple of
// 60 s), each rounded up so that an estimate never promises too little.
std::chrono::seconds ShownTimeLeft(std::chrono::milliseconds left);

class RunPace {
  public:
    using Clock = std::chrono::steady_clock;

    RunPace(Clock::time_point start, std::int32_t searchesTotal);

    // A results page is asked for.
    void SearchStarted(Clock::time_point now);
    // It was read and lists `spots` spots to fetch (0 when it failed or lists none; its hit
    // count when later results pages are to list them).
    void SearchListed(Clock::time_point now, std::int32_t spots);
    // A search's later results pages listed `change` spots more (or, below 0, fewer) than it
    // was listed with.
    void SearchRelisted(std::int32_t change) { spotsKnown_ += change; }
    // A spot's row is written: from its page, or taken from the journal of a resumed run, which
    // costs no time and so is no part of the pace.
    void SpotFetched() { ++spotsDone_; }
    void SpotTaken() {
        ++spotsDone_;
        ++spotsTaken_;
    }
    // The site was away this long: the time is no part of the pace.
    void Paused(Clock::duration outage) { paused_ += outage; }

    RunProgress Progress(Clock::time_point now) const;

  private:
    Clock::time_point start_;
    std::int32_t searchesTotal_;
    std::int32_t searchesRead_ = 0;
    std::int64_t spotsDone_ = 0;
    std::int64_t spotsKnown_ = 0;
    std::int64_t spotsTaken_ = 0;  // of spotsDone_
    Clock::time_point searchStart_;
    Clock::duration searchTime_{0};  // spent on results pages
    Clock::duration paused_{0};
};

}  // namespace kestrova
