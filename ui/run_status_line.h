// When the window's status line changes during a run, from the engine's snapshot: a search's
// line comes with its count when no spot follows, else after each spot; a wait shows when the
// run tries again; once the site answers after an outage, the line from before the wait comes
// back; a request the site has not answered for a while, and the workbook's save, show as they
// begin. Its words are the window's (ui/window_text.h).
#pragma once

#include <QString>
#include <optional>

#include "run/run_observer.h"

namespace kestrova {

class RunStatusLine {
  public:
    RunStatusLine();

    // The line after `fact`; nothing when the line stays as it is.
    std::optional<QString> Line(RunFact fact, const RunSnapshot& run);
    // The last search line shown (the start line before any).
    const QString& Shown() const { return shown_; }

  private:
    QString shown_;
};

}  // namespace kestrova
