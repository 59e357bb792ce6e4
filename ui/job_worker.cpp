#include "ui/job_worker.h"

#include <optional>
#include <utility>

#include "ui/run_status_line.h"

namespace kestrova {

// The engine's only way to the window: the run's facts become the window's progress steps and
// status line.
class JobWorker::Observer : public RunObserver {
  public:
    explicit Observer(JobWorker& worker) : worker_(worker) {}

    bool StopRequested() override { return worker_.stopRequested_.load(); }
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
    // The completion tells the failed pages once the run has ended.
    void PageFailed(const PageFailure& /*failure*/) override {}

  private:
    JobWorker& worker_;
    RunStatusLine statusLine_;
};

JobWorker::JobWorker(EngineSettings settings, Selection selection)
    : settings_(std::move(settings)), selection_(std::move(selection)) {}

void JobWorker::Run() {
    Observer observer(*this);
    Q_EMIT jobDone(RunJob(settings_, selection_, observer));
}

void JobWorker::RequestStop() {
    stopRequested_ = true;
}

}  // namespace kestrova
