// Progress on the application's taskbar button (or dock entry). Every call is a no-op returning
// false while the desktop offers no such facility. UI thread only.
#pragma once

#include <cstdint>

namespace kestrova {

enum class TTaskBarProgressState : std::uint8_t {
    tbpsNone = 0,
    tbpsIndeterminate = 1,
    tbpsNormal = 2,
    tbpsError = 3,
    tbpsPaused = 4,
};

// Connects once per process; true while the facility is held.
bool InitializeTaskbarAPI();
bool SetTaskbarProgressState(TTaskBarProgressState state);
bool SetTaskbarProgressValue(std::int64_t completed, std::int64_t total);

}  // namespace kestrova
