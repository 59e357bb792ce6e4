// The worker of one run: carries out the fetch run on the worker thread and reports to the UI
// thread only through its signals, queued to the UI thread in the order they are emitted.
#pragma once

#include <QObject>
#include <QString>

#include "common/run_stop.h"
#include "run/run.h"

namespace kestrova {

class RunWorker : public QObject {
    Q_OBJECT

  public:
    // The run is prepared whole, on the UI thread, before the start; the worker owns it (and
    // so its page file) until it is deleted.
    explicit RunWorker(PreparedRun run);

    // Carries out the run on the calling thread and ends with runDone(). Never throws: the
    // engine's run does not, and it removes its page file itself.
    void Run();
    // Any thread: the engine stops after the page it is working on; a wait ends at once.
    void RequestStop();

  Q_SIGNALS:
    // After each fact of the run: what it is doing now. Failed and short pages are told once
    // the run has ended, in its result.
    void progressed(kestrova::RunFact fact, const kestrova::RunSnapshot& run);
    void runDone(const kestrova::RunResult& result);

  private:
    class Observer;

    const PreparedRun run_;
    RunStop stop_;
};

}  // namespace kestrova
