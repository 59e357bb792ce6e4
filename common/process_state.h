// Whether a process still runs, by its id: files and folders named after a run's process are
// cleared away by later runs once that process has ended. The platform's side:
// process_state_posix.cpp, process_state_win.cpp.
#pragma once

#include <cstdint>

namespace kestrova {

std::uint32_t CurrentProcessId();

// True only when no process of that id runs any more; a process this user may not look at
// counts as running.
bool ProcessHasEnded(std::uint32_t processId);

}  // namespace kestrova
