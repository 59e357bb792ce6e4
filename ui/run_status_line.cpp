#include "ui/run_status_line.h"

#include "ui/window_text.h"

namespace kestrova {

RunStatusLine::RunStatusLine() : shown_(words::StartStatus()) {}

std::optional<QString> RunStatusLine::Line(RunFact fact, const RunSnapshot& run) {
    switch (fact) {
        case RunFact::SearchStarted:
            return std::nullopt;
        case RunFact::HitsCounted:
            if (run.hits > 0) {
                return std::nullopt;
            }
            shown_ = words::SearchStatus(run);
            return shown_;
        case RunFact::SpotDone:
            shown_ = words::SearchStatus(run);
            return shown_;
        case RunFact::OutageWait:
        case RunFact::BusyWait:
            if (!run.wait) {
                return std::nullopt;
            }
            return words::WaitStatus(*run.wait);
        case RunFact::SiteAnswered:
            return shown_;
        case RunFact::SiteSilent:
            if (!run.silentSince) {
                return std::nullopt;
            }
            return words::SilentStatus(*run.silentSince);
        case RunFact::WorkbookSaving:
            return words::WorkbookSavingStatus(false);
    }
    return std::nullopt;
}

}  // namespace kestrova
