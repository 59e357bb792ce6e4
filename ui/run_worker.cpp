#include "ui/run_worker.h"

#include <optional>
#include <utility>

#include "ui/run_status_line.h"
#include "ui/time_left_text.h"

namespace kestrova {

// The engine's only way to the window: the run's facts become the window's progress steps,
// status line, taskbar state and time-left tooltip.
class RunWorker::Observer : public RunObserver {
  public:
    explicit Observer(RunWorker& worker) : worker_(worker) {}

    void SearchStarted(const SearchStart& search) override {
        if (search.number == 1) {
            Q_EMIT worker_.progressRangeSet(search.total);
        }
        Q_EMIT worker_.progressStepped();
        statusLine_.SearchStarted(search);
    }
    void HitsCounted(std::int32_t hits) override {
        if (const std::optional<QString> text = statusLine_.HitsCounted(hits)) {
            Q_EMIT worker_.statusCounted(*text);
        }
    }
    void SpotDone(std::int32_t done) override {
        Q_EMIT worker_.statusCounted(statusLine_.SpotDone(done));
    }
    void ProgressMeasured(const RunProgress& progress) override {
        Q_EMIT worker_.timeLeftTold(TimeLeftText(progress));
    }
    void OutageWaitStarted(const OutageWait& wait) override {
        Q_EMIT worker_.statusCounted(RunStatusLine::OutageWait(wait.nextTry));
        Q_EMIT worker_.outageWaiting(true);
    }
    void SiteAnswered(std::chrono::milliseconds /*outageLasted*/) override {
        Q_EMIT worker_.statusCounted(statusLine_.Shown());
        Q_EMIT worker_.outageWaiting(false);
    }
    void BusyWaitStarted(const BusyWait& wait) override {
        Q_EMIT worker_.statusCounted(RunStatusLine::BusyWait(wait.nextTry));
    }
    void WorkbookSaving() override { Q_EMIT worker_.workbookSaving(); }
    void SiteSilent(const SilentSite& silent) override {
        Q_EMIT worker_.statusCounted(RunStatusLine::SiteSilent(silent.since));
    }
    // The completion tells the failed and short pages once the run has ended.
    void PageFailed(const PageFailure& /*failure*/) override {}
    void PageShort(const ShortPage& /*page*/) override {}

  private:
    RunWorker& worker_;
    RunStatusLine statusLine_;
};

RunWorker::RunWorker(EngineSettings settings, Selection selection)
    : settings_(std::move(settings)), selection_(std::move(selection)) {}

void RunWorker::Run() {
    Observer observer(*this);
    Q_EMIT runDone(CarryOutRun(settings_, selection_, observer, stop_));
}

void RunWorker::RequestStop() {
    stop_.Raise();
}

}  // namespace kestrova
