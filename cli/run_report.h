// How a run of kestrova-fetch ended, told in one closing line and one exit status. Every exit
// status of a run is decided here.
#pragma once

#include <cstdio>
#include <string>

#include "cli/stop_signal.h"
#include "fetch/run.h"

namespace kestrova {

namespace exit_status {
inline constexpr int kRowsWritten = 0;
inline constexpr int kNothingFound = 1;
inline constexpr int kUsage = 2;
inline constexpr int kSiteUnreachable = 3;
inline constexpr int kOutputNotWritable = 4;
inline constexpr int kRunError = 5;
inline constexpr int kRowsWithFailures = 6;
inline constexpr int kSearchesFailed = 7;
// A stopped run: 128 + the number of the signal that stopped it, as shells tell it.
inline constexpr int kHungUp = 129;       // SIGHUP
inline constexpr int kInterrupted = 130;  // SIGINT
inline constexpr int kTerminated = 143;   // SIGTERM
}  // namespace exit_status

// The exit status of a run stopped by `cause`; also the status a second stop signal exits with.
constexpr int ExitStatusOfStop(StopCause cause) {
    switch (cause) {
        case StopCause::HangUp:
            return exit_status::kHungUp;
        case StopCause::Terminate:
            return exit_status::kTerminated;
        case StopCause::Interrupt:
        case StopCause::None:
            break;
    }
    return exit_status::kInterrupted;
}

struct RunDescription {
    std::string outputName;  // the CSV file's path, or "standard output"
    std::string host;
    std::string proxy;  // empty: direct access
    bool quiet = false;
    StopCause stopCause = StopCause::None;  // the first stop signal that came, if any
};

// The exit status for each way a run can end; a stopped run's tells what stopped it.
int ExitStatusOf(RunOutcome outcome, StopCause stopCause);

// The closing line for the run (without a line end); empty when there is nothing to tell
// (a run that went well under --quiet).
std::string ClosingLine(const RunResult& result, const RunDescription& run);

// Writes the closing line to `err` and gives the exit status.
int ReportRunEnd(const RunResult& result, const RunDescription& run, std::FILE* err);

}  // namespace kestrova
