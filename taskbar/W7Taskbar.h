// Progress on the application's taskbar button (or dock entry). Every call is a no-op returning
// false while the desktop offers no such facility. UI thread only: a call from any other thread
// does nothing and returns false.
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
// A value outside the enumeration counts as tbpsNone.
bool SetTaskbarProgressState(TTaskBarProgressState state);
// Shows the bar at completed of total. The taskbar takes the values as they are; a dock draws
// their ratio, kept within 0..1 (an empty bar for a total of 0).
bool SetTaskbarProgressValue(std::int64_t completed, std::int64_t total);

}  // namespace kestrova
