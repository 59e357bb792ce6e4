#include "ui/run_worker.h"

#include <utility>

namespace kestrova {

// The engine's only way to the window: each snapshot goes to the UI thread as it is.
class RunWorker::Observer : public RunObserver {
  public:
    explicit Observer(RunWorker& worker) : worker_(worker) {}

    void Progressed(RunFact fact, const RunSnapshot& run) override {
        Q_EMIT worker_.progressed(fact, run);
    }
    // The completion tells the failed and short pages once the run has ended.
    void PageFailed(const PageFailure& /*failure*/) override {}
    void PageShort(const ShortPage& /*page*/) override {}

  private:
    RunWorker& worker_;
};

RunWorker::RunWorker(PreparedRun run) : run_(std::move(run)) {}

void RunWorker::Run() {
    Observer observer(*this);
    Q_EMIT runDone(CarryOutRun(run_, observer, stop_));
}

void RunWorker::RequestStop() {
    stop_.Raise();
}

}  // namespace kestrova
