// How a run of kestrova-fetch ended, told in one closing line and one exit status. Every exit
// status of a run is decided here.
#pragma once

#include <cstdio>
#include <string>

#include "cli/run_report_status.h"
#include "cli/stop_signal.h"
#include "run/run.h"

namespace kestrova {

struct RunDescription {
    std::string outputName;  // the CSV file's path, or "standard output"
    std::string host;
    std::string proxy;         // empty: direct access
    bool defaultSite = false;  // neither --host nor a Host= line named the site: the build's own
    bool quiet = false;
    bool workbook = false;  // the output is a workbook, which holds every character of the site
    StopCause stopCause = StopCause::None;  // the first stop signal that came, if any
    // The run printed lines already (under --quiet: a failed page, an outage waited out), so its
    // end is worth its closing line too.
    bool printedBefore = false;
    // The command that continues the run from the journal it left; empty when it left none.
    std::string continueCommand{};
};

// The exit status for each way a run can end; a stopped run's tells what stopped it.
int ExitStatusOf(RunOutcome outcome, StopCause stopCause);

// The closing line for the run (without a line end); empty when there is nothing to tell
// (a run that went well under --quiet and printed nothing before).
std::string ClosingLine(const RunResult& result, const RunDescription& run);

// "changes since the previous harvest: 2 new, 1 gone, 1 changed, 1 with only a new 更新日".
std::string ChangesLine(const ChangeCounts& counts);

// The line that tells what stood at the journal's path and where it went; empty when nothing.
std::string SetAsideLine(const RunResult& result);

// For a CSV run whose fields lost characters to CP932, the line that says how many and that a
// workbook keeps them (also under --quiet: the file is not what the site shows); else empty.
std::string Cp932LossLine(const RunResult& result, const RunDescription& run);

// Writes the set-aside line, the line of what changed, the closing line and the CP932 line to
// `err`, then how to continue when the run left a journal, and gives the exit status.
int ReportRunEnd(const RunResult& result, const RunDescription& run, std::FILE* err);

}  // namespace kestrova
