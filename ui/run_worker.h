// The worker of one run: carries out the fetch run on the worker thread and reports to the UI
// thread only through its signals. Whoever connects them makes the progress signals blocking
// queued connections, so the engine waits while the window shows each step.
#pragma once

#include <QObject>
#include <QString>

#include "common/run_stop.h"
#include "run/engine_settings.h"
#include "run/run.h"
#include "site/selection.h"

namespace kestrova {

class RunWorker : public QObject {
    Q_OBJECT

  public:
    // The settings and the selection are taken whole, on the UI thread, before the start.
    RunWorker(EngineSettings settings, Selection selection);

    // Carries out the run on the calling thread and ends with runDone(). Never throws: the
    // engine's run does not, and it removes its page file itself.
    void Run();
    // Any thread: the engine stops after the page it is working on; a wait ends at once.
    void RequestStop();

  Q_SIGNALS:
    void progressRangeSet(int totalSteps);
    void progressStepped();
    void statusCounted(const QString& text);
    // The run waits for a site that stopped answering (true), or goes on after it (false).
    void outageWaiting(bool waiting);
    // The rows are written and the workbook is being saved (a stop now comes after it).
    void workbookSaving();
    // How far the run has come and how long the rest should take, in words.
    void timeLeftTold(const QString& text);
    void runDone(const kestrova::RunResult& result);

  private:
    class Observer;

    const EngineSettings settings_;
    const Selection selection_;
    RunStop stop_;
};

}  // namespace kestrova
