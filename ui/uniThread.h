// The worker of one run: carries out the fetch job on its own thread and reaches the window only
// through calls that run on the UI thread while the worker waits.
#pragma once

#include <QThread>
#include <atomic>
#include <cstdint>
#include <string>

#include "fetch/engine_settings.h"
#include "fetch/fetch_job.h"
#include "fetch/selection.h"

namespace kestrova {

class TFrmMain;

class TMyThread : public QThread {
  public:
    // The settings and the selection are taken whole, on the UI thread, before the start.
    TMyThread(TFrmMain& window, EngineSettings settings, Selection selection);
    ~TMyThread() override;

    // The window is being destroyed: the calls into it do nothing from now on.
    void AbandonWindow();

  protected:
    // Execute: the job, the temp file removed, the stop flag raised, then the window's completion.
    void run() override;

  private:
    class WindowObserver;

    template <typename Step>
    void Synchronize(Step&& step);

    void ProgressInit(std::int32_t totalSteps);
    void ProgressStep();
    void ShowCount(const std::string& statusCp932);
    void RowWritten();
    void WorkerDone(const JobResult& result);

    TFrmMain& window_;
    const EngineSettings settings_;
    const Selection selection_;
    std::atomic<bool> windowGone_{false};
};

}  // namespace kestrova
