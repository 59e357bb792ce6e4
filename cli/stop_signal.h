// How the command meets signals: SIGINT, SIGTERM and SIGHUP ask the run to stop; a second one
// ends the process at once, emptying and removing the run's private temp folder on the way out,
// removing the output file when the run created it and has not written to it yet, and the
// workbook's staged file.
// A closed standard output or error never ends the process.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/run_stop.h"

namespace kestrova {

// The closing line a second stop signal writes on its way out, fixed so that the handler needs
// nothing but one write.
inline constexpr std::string_view kEndedAtOnceLine =
    "kestrova-fetch: interrupted at once; the rows written so far are kept, and --resume "
    "continues the run\n";

// The same for a workbook run: its rows are kept in the journal, and the old workbook as it was.
inline constexpr std::string_view kWorkbookEndedAtOnceLine =
    "kestrova-fetch: interrupted at once; the new workbook was not saved and the old one is kept "
    "as it was; --resume continues the run from the rows in its journal\n";

// What a first stop signal during the workbook's save says at once: the save is not cut off.
inline constexpr std::string_view kStopAfterTheSaveLine =
    "kestrova-fetch: stopping once the workbook is saved (it is being written now); a second "
    "stop keeps the old workbook instead\n";

// From here on the workbook is being saved: a first stop signal says so at once
// (kStopAfterTheSaveLine). Whether a stop signal has come already.
bool SaveUnderway();

// Raises the run's stop on the first stop signal; `tempFolder` is what a second one removes,
// `newOutput` (empty when the output file existed before the run) the file it removes while empty,
// and `staged` (empty for a CSV run) the workbook being assembled beside the output. The stop is
// the process's one, made before the handlers are installed.
const RunStop& InstallStopSignals(const std::filesystem::path& tempFolder,
                                  const std::filesystem::path& newOutput,
                                  const std::filesystem::path& staged);

// A write to a closed pipe fails with an error the caller drops, instead of a signal.
void IgnoreBrokenPipes();

// Which stop signal came first: an interrupt (SIGINT; Ctrl-C and Ctrl-Break on Windows), a
// hang-up (SIGHUP; the console window closed on Windows) or a termination (SIGTERM; log-off and
// shut-down on Windows). The exit status tells it (run_report.h).
enum class StopCause { None, Interrupt, HangUp, Terminate };

// The cause of the first stop signal since InstallStopSignals, None while none came.
StopCause StopCauseOfRun();

// What stops a run here, as the help names it: "Ctrl-C (or SIGTERM, SIGHUP)".
const char* StopKeysText();

// What brings `cause` about here, for the help's exit statuses ("SIGTERM"), or nullptr when no
// exit status tells it here.
const char* StopCauseText(StopCause cause);

}  // namespace kestrova
