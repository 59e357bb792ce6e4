// How a run of kestrova-fetch ended, told in one closing line and one exit status. Every exit
// status of a run is decided here.
#pragma once

#include <cstdio>
#include <string>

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
inline constexpr int kInterrupted = 130;
}  // namespace exit_status

struct RunDescription {
    std::string outputName;  // the CSV file's path, or "standard output"
    std::string host;
    std::string proxy;  // empty: direct access
    bool quiet = false;
};

// The exit status for each way a run can end.
int ExitStatusOf(RunOutcome outcome);

// The closing line for the run (without a line end); empty when there is nothing to tell
// (a run that went well under --quiet).
std::string ClosingLine(const RunResult& result, const RunDescription& run);

// Writes the closing line to `err` and gives the exit status.
int ReportRunEnd(const RunResult& result, const RunDescription& run, std::FILE* err);

}  // namespace kestrova
