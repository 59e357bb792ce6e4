// SIGINT and SIGTERM raise a stop flag the run polls; a second signal ends the process at once,
// removing the run's temp file and folder on the way out.
#pragma once

#include <csignal>
#include <filesystem>

namespace kestrova {

// `tempFile` and `tempFolder` are what a second signal removes before the process ends.
const volatile std::sig_atomic_t& InstallStopSignals(const std::filesystem::path& tempFile,
                                                     const std::filesystem::path& tempFolder);

}  // namespace kestrova
