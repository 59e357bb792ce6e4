// The fetch run's front end in a terminal: a progress bar redrawn in place when stderr is a
// terminal, one line per search when it is a file or a pipe, a line for every page that could
// not be fetched, and a stop flag raised by a signal.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fetch/run_observer.h"

namespace kestrova {

class TerminalObserver : public RunObserver {
  public:
    // `stopFlag` is raised (set non-zero) from a signal handler; `out` is the terminal stream.
    // With `barColumns` above 0 the bar is redrawn in place, in lines narrower than that;
    // otherwise each search gets one line. `quiet` keeps only the failed pages.
    TerminalObserver(const volatile std::sig_atomic_t& stopFlag, std::FILE* out, bool quiet,
                     int barColumns);

    bool StopRequested() override;
    void SearchStarted(const SearchStart& search) override;
    void HitsCounted(std::int32_t hits) override;
    void SpotDone(std::int32_t done) override;
    void PageFailed(const PageFailure& failure) override;

    // Ends the line the bar was drawn on, so later messages start on their own line.
    void Finish();

  private:
    // Shows the current search's counts: once its hit count is known when no spot follows,
    // and after each spot.
    void ShowCounts();
    void Redraw(const std::string& statusUtf8);
    void PrintSearchLine();

    const volatile std::sig_atomic_t& stopFlag_;
    std::FILE* out_;
    bool quiet_;
    int barColumns_;
    bool barShown_ = false;
    bool searchLineDue_ = false;  // the current search's line waits for its hit count
    std::int32_t totalSteps_ = 0;
    std::int32_t stepsDone_ = 0;
    std::string searchName_;  // "東京都 - 代理店"
    std::int32_t spotsDone_ = 0;
    std::int32_t hits_ = 0;
};

// The bar line, "[####----------------] 3/10  <status>", at most `columns` - 1 wide (CJK
// characters count two): the bar covers the searches, the current one filled by its spots.
std::string ProgressLine(std::int32_t stepsDone, std::int32_t totalSteps, std::int32_t spotsDone,
                         std::int32_t hits, const std::string& statusUtf8, int columns);

// The line telling a page could not be fetched: its kind, its URL and why.
std::string PageFailureLine(const PageFailure& failure);

}  // namespace kestrova
