// How the command meets signals: SIGINT, SIGTERM and SIGHUP ask the run to stop; a second one
// ends the process at once, emptying and removing the run's private temp folder on the way out.
// A closed standard output or error never ends the process.
#pragma once

#include <csignal>
#include <filesystem>

namespace kestrova {

// Raises the stop flag on the first stop signal; `tempFolder` is what a second one removes.
const volatile std::sig_atomic_t& InstallStopSignals(const std::filesystem::path& tempFolder);

// A write to a closed pipe fails with an error the caller drops, instead of a signal.
void IgnoreBrokenPipes();

// What stops a run here, as the help names it: "Ctrl-C (or SIGTERM, SIGHUP)".
const char* StopKeysText();

}  // namespace kestrova
