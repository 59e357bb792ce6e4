// One run at a time: owns the worker and its thread, keeps the run's state, and turns the
// worker's end into one finished() signal on the UI thread.
//
//   Idle --Start--> Running --Stop--> Stopping --(worker ends)--> Idle
//                   Running --(worker ends)--> Idle
//   Running/Stopping --StopForClose--> Closing --(worker ends)--> Closed (the window goes)
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

#include "run/run.h"

namespace kestrova {

class RunWorker;

class RunController : public QObject {
    Q_OBJECT

  public:
    enum class State { Idle, Running, Stopping, Closing, Closed };
    Q_ENUM(State)

    explicit RunController(QObject* parent = nullptr);
    // Shuts down.
    ~RunController() override;

    // Stops a run still going and waits for its worker; nothing is reported any more. Owners call
    // it while what the controller reports to still exists.
    void ShutDown();

    State state() const { return state_; }

    // Idle only: starts a worker on its own thread.
    void Start(PreparedRun run);
    // Running only: the worker stops after the page it is on; finished() follows.
    void Stop();
    // Running or Stopping: as Stop, and the run's end leaves the controller Closed for good.
    void StopForClose();

  Q_SIGNALS:
    // The worker's snapshot after each fact, while the worker waits.
    void progressed(kestrova::RunFact fact, const kestrova::RunSnapshot& run);
    // The run has ended and its worker thread is gone; a run stopped by the user reports
    // Stopped unless its output or an error ended it first.
    void finished(const kestrova::RunResult& result);

  private:
    void OnRunDone(kestrova::RunResult result);

    State state_ = State::Idle;
    std::unique_ptr<RunWorker> worker_;
    std::unique_ptr<QThread> thread_;
    bool shuttingDown_ = false;
};

}  // namespace kestrova
