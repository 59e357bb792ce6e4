// SIGINT and SIGTERM raise a stop flag the run polls; a second signal ends the process at once.
#pragma once

#include <csignal>

namespace kestrova {

const volatile std::sig_atomic_t& InstallStopSignals();

}  // namespace kestrova
