// The exit statuses of kestrova-fetch, and the one for each signal that stops a run. Kept apart
// from run_report.h, which maps each way a run ends to one of them, so that the signal handlers
// can use them without the engine's headers.
#pragma once

#include "cli/stop_signal.h"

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

}  // namespace kestrova
