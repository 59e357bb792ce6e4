// Progress on the application's taskbar button (or dock entry). The desktop's facility is
// reached once per process; while it is missing every call does nothing and returns false.
// UI thread only: a call from any other thread does nothing and returns false.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

enum class TaskbarState : std::uint8_t {
    None = 0,
    Indeterminate = 1,
    Normal = 2,
    Error = 3,
    Paused = 4,
};

class TaskbarProgress {
  public:
    // Connects to the facility unless the process already holds it.
    TaskbarProgress();

    bool IsAvailable() const { return available_; }
    // A value outside the enumeration counts as TaskbarState::None.
    bool SetState(TaskbarState state) const;
    // Shows the bar at completed of total. The taskbar takes the values as they are; a dock
    // draws their ratio, kept within 0..1 (an empty bar for a total of 0).
    bool SetValue(std::int64_t completed, std::int64_t total) const;
    // The button's tooltip (UTF-8; empty: the window's title again), where the platform has one:
    // the Windows taskbar does; the Linux launcher entry has none, and this returns false.
    bool SetToolTip(const std::string& textUtf8) const;

  private:
    bool available_ = false;
};

}  // namespace kestrova
