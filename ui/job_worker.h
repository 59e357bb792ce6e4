// The worker of one run: carries out the fetch run on the worker thread and reports to the UI
// thread only through its signals. Whoever connects them makes the progress signals blocking
// queued connections, so the engine waits while the window shows each step.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>

#include "fetch/engine_settings.h"
#include "fetch/fetch_job.h"
#include "fetch/selection.h"

namespace kestrova {

class JobWorker : public QObject {
    Q_OBJECT

  public:
    // The settings and the selection are taken whole, on the UI thread, before the start.
    JobWorker(EngineSettings settings, Selection selection);

    // Carries out the run on the calling thread and ends with jobDone(). Never throws: the
    // engine's run does not, and it removes its page file itself.
    void Run();
    // Any thread: the engine stops after the page it is working on.
    void RequestStop();

  Q_SIGNALS:
    void progressRangeSet(int totalSteps);
    void progressStepped();
    void statusCounted(const QString& text);
    void jobDone(const kestrova::RunResult& result);

  private:
    class Observer;

    const EngineSettings settings_;
    const Selection selection_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace kestrova
