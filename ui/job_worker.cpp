#include "ui/job_worker.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/cp932.h"

namespace kestrova {

// The engine's only way to the window.
class JobWorker::Observer : public JobObserver {
  public:
    explicit Observer(JobWorker& worker) : worker_(worker) {}

    bool StopRequested() override { return worker_.stopRequested_.load(); }
    void ProgressInit(std::int32_t totalSteps) override {
        Q_EMIT worker_.progressRangeSet(totalSteps);
    }
    void ProgressStep() override { Q_EMIT worker_.progressStepped(); }
    void ShowCount(const std::string& statusCp932) override {
        Q_EMIT worker_.statusCounted(QString::fromStdString(Cp932ToUtf8(statusCp932)));
    }
    void RowWritten() override {}

  private:
    JobWorker& worker_;
};

JobWorker::JobWorker(EngineSettings settings, Selection selection)
    : settings_(std::move(settings)), selection_(std::move(selection)) {}

void JobWorker::Run() {
    JobResult result;
    try {
        Observer observer(*this);
        result = RunJob(settings_, selection_, observer);
    } catch (const std::exception& error) {
        result.outcome = JobOutcome::Failed;
        result.error = error.what();
    } catch (...) {
        result.outcome = JobOutcome::Failed;
        result.error = "unknown error";
    }
    std::error_code ignored;
    std::filesystem::remove(settings_.tempFile, ignored);
    Q_EMIT jobDone(result);
}

void JobWorker::RequestStop() {
    stopRequested_ = true;
}

}  // namespace kestrova
