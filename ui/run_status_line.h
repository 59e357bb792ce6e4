// The window's status line during a run, worded from the engine's snapshot: the search's
// prefecture and category, then its counts, "北海道 - 代理店 取得中 1/3件"; while the run waits
// for a site that stopped answering or is busy, when it tries again.
#pragma once

#include <QString>
#include <optional>

#include "run/run_observer.h"

namespace kestrova {

class RunStatusLine {
  public:
    // The line a run starts with, until its first count.
    static QString StartText();
    // The line while the run waits: "サイトに接続できません。次の再試行 14:05:30" for a site that
    // cannot be reached, "サイトが混雑しています。次の再試行 14:05:30" for a busy one (the local
    // time of the next try).
    static QString WaitText(const RunWait& wait);

    // The line after `fact`; nothing when the line stays as it is. A search's line comes with its
    // count when no spot follows, else after each spot; once the site answers after an outage,
    // the line from before the wait comes back.
    std::optional<QString> Line(RunFact fact, const RunSnapshot& run);
    // The last search line shown (the start line before any).
    const QString& Shown() const { return shown_; }

  private:
    QString SearchLine(const RunSnapshot& run);

    QString shown_ = StartText();
};

}  // namespace kestrova
