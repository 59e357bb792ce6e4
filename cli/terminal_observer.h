// The fetch run's front end in a terminal: a progress bar redrawn in place when stderr is a
// terminal, one line per search when it is a file or a pipe, and a line for every page that could
// not be fetched, every page that held less than it should, and every outage wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "run/run_observer.h"

namespace kestrova {

class TerminalObserver : public RunObserver {
  public:
    // `out` is the terminal stream. With `barColumns` above 0 the bar is redrawn in place, in
    // lines narrower than that; otherwise each search gets one line. `quiet` keeps only the lines
    // about pages and outages.
    TerminalObserver(std::FILE* out, bool quiet, int barColumns);

    void Progressed(RunFact fact, const RunSnapshot& run) override;
    void PageFailed(const PageFailure& failure) override;
    void PageShort(const ShortPage& page) override;

    // Ends the line the bar was drawn on, so later messages start on their own line.
    void Finish();
    // Whether a line has been written (a bar drawn, a search's line, a message).
    bool Printed() const { return printed_; }

  private:
    // The bar, or the search's log line once its count is known, with the progress measured.
    void ShowProgress();
    void Redraw();
    // A message on a line of its own; the bar comes back below it at its next update.
    void PrintMessage(const std::string& line);

    std::FILE* out_;
    bool quiet_;
    int barColumns_;
    bool barShown_ = false;
    bool printed_ = false;
    bool searchLineDue_ = false;  // the current search's log line waits for its count
    RunSnapshot run_;             // as last told
    std::string pace_;            // "120/480 entries, 4:10 elapsed, about 12 min left"
};

// The bar line, "[####----------------] 3/10  <status>  <pace>", at most `columns` - 1 wide
// (CJK characters count two), dropping the pace, then the bar, then the status to fit: the bar
// covers the searches, the current one filled by its spots.
std::string ProgressLine(std::int32_t stepsDone, std::int32_t totalSteps, std::int32_t spotsDone,
                         std::int32_t hits, const std::string& statusUtf8,
                         const std::string& paceText, int columns);

// "120/480 entries, 4:10 elapsed, about 12 min left": the spots done of those known so far, the
// time since the start and the estimate, when there is one.
std::string PaceText(const RunProgress& progress);

// The line telling a page could not be fetched: its kind, its URL and why.
std::string PageFailureLine(const PageFailure& failure);
// The line telling a page held less than it should.
std::string ShortPageLine(const ShortPage& page);
// The line telling an outage wait or a wait a busy site asked for: why, how long, and the local
// time of the next try.
std::string WaitLine(const RunWait& wait);
// The line telling a request has had no answer for a while, and since when (local time).
std::string SilentSiteLine(std::chrono::system_clock::time_point since);

}  // namespace kestrova
