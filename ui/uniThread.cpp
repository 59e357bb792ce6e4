/*
 * Runs the fetch job on a worker thread and passes its progress and result to the window. Calls
 * from the job go through WindowObserver to Synchronize, which executes them on the UI thread
 * while the worker waits, so the window's fields need no lock. Stop requests travel the other way
 * through the thread's interruption flag. WorkerDone comes last and hands the outcome to the
 * window's completion.
 */
#include "ui/uniThread.h"

#include <QMetaObject>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/cp932.h"
#include "taskbar/W7Taskbar.h"
#include "ui/job_codes.h"
#include "ui/uniTavren.h"

namespace kestrova {

// The engine's only way to the window.
class TMyThread::WindowObserver : public JobObserver {
  public:
    explicit WindowObserver(TMyThread& worker) : worker_(worker) {}

    bool StopRequested() override { return worker_.isInterruptionRequested(); }
    void ProgressInit(std::int32_t totalSteps) override {
        worker_.Synchronize([&] { worker_.ProgressInit(totalSteps); });
    }
    void ProgressStep() override {
        worker_.Synchronize([&] { worker_.ProgressStep(); });
    }
    void ShowCount(const std::string& statusCp932) override {
        worker_.Synchronize([&] { worker_.ShowCount(statusCp932); });
    }
    void RowWritten() override {
        worker_.Synchronize([&] { worker_.RowWritten(); });
    }

  private:
    TMyThread& worker_;
};

TMyThread::TMyThread(TFrmMain& window, EngineSettings settings, Selection selection)
    : window_(window), settings_(std::move(settings)), selection_(std::move(selection)) {}

// The thread must have left run() before the members it uses are destroyed, so this blocks until
// it has.
TMyThread::~TMyThread() {
    requestInterruption();
    wait();
}

void TMyThread::AbandonWindow() {
    windowGone_ = true;
}

template <typename Step>
void TMyThread::Synchronize(Step&& step) {
    // Blocking keeps the locals captured by reference alive while the step runs. Calling this from
    // the UI thread would deadlock.
    QMetaObject::invokeMethod(
        &window_,
        [&] {
            // Tested when the step runs, not when it is posted, so a call already queued when the
            // window is abandoned is dropped too.
            if (!windowGone_) {
                step();
            }
        },
        Qt::BlockingQueuedConnection);
}

void TMyThread::run() {
    JobResult result;
    // An exception leaving run() would end the program, so it is turned into error text for
    // WorkerDone.
    try {
        WindowObserver observer(*this);
        result = RunJob(settings_, selection_, observer);
    } catch (const std::exception& error) {
        result.error = error.what();
    } catch (...) {
        result.error = "unknown error";
    }
    std::error_code ignored;
    std::filesystem::remove(settings_.tempFile, ignored);
    // Only this worker is told to stop; the window may already know a newer one.
    requestInterruption();
    Synchronize([&] { WorkerDone(result); });
}

void TMyThread::ProgressInit(std::int32_t totalSteps) {
    window_.prgBar->setRange(0, totalSteps);
    window_.prgBar->setValue(0);
}

void TMyThread::ProgressStep() {
    QProgressBar& bar = *window_.prgBar;
    // QProgressBar ignores values outside its range: with 40 steps, a 41st call leaves the bar at
    // 40.
    bar.setValue(bar.value() + 1);
    if (window_.TaskbarReady) {
        SetTaskbarProgressValue(bar.value(), bar.maximum());
    }
}

void TMyThread::ShowCount(const std::string& statusCp932) {
    window_.lblStatus->SetText(QString::fromStdString(Cp932ToUtf8(statusCp932)));
}

void TMyThread::RowWritten() {
    window_.ResultCode = job_code::kRowSeen;
}

// An error outranks rows already seen: a job that throws after five rows ends as kJobFailed. With
// no failure, ResultCode keeps what RowWritten left.
void TMyThread::WorkerDone(const JobResult& result) {
    if (result.outcome == JobOutcome::OutputNotWritable) {
        window_.ResultCode = job_code::kOutputNotWritable;
    } else if (!result.error.empty()) {
        window_.ResultCode = job_code::kJobFailed;
        window_.JobError = QString::fromStdString(result.error);
    } else if (result.outcome == JobOutcome::SiteUnreachable) {
        window_.ResultCode = job_code::kSiteUnreachable;
    }
    // Cleared here, on the UI thread, so Cancel never sees a run that has ended but not yet
    // completed.
    window_.Running = false;
    // With Running still true this would count as a Cancel click and the run would never complete.
    window_.btnCancelClick();
}

}  // namespace kestrova
