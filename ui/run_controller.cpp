#include "ui/run_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <utility>

#include "ui/run_worker.h"

namespace kestrova {

RunController::RunController(QObject* parent) : QObject(parent) {
    qRegisterMetaType<kestrova::RunResult>();
    qRegisterMetaType<kestrova::RunFact>();
    qRegisterMetaType<kestrova::RunSnapshot>();
    setObjectName(QStringLiteral("runController"));
}

RunController::~RunController() {
    ShutDown();
}

void RunController::ShutDown() {
    if (!thread_ || shuttingDown_) {
        return;
    }
    shuttingDown_ = true;
    worker_->RequestStop();
    // Nobody listens any more: the worker's queued calls into this object are delivered (they
    // reach no one now) until its thread has ended.
    disconnect(this, nullptr, nullptr, nullptr);
    while (!thread_->wait(QDeadlineTimer(20))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void RunController::Start(PreparedRun run) {
    if (state_ != State::Idle) {
        return;
    }
    worker_ = std::make_unique<RunWorker>(std::move(run));
    // The snapshots reach the window in order, and before the run's end; the engine does not
    // wait for the window to show them, so a question the window asks holds no run up.
    connect(worker_.get(), &RunWorker::progressed, this, &RunController::progressed,
            Qt::QueuedConnection);
    connect(worker_.get(), &RunWorker::runDone, this, &RunController::OnRunDone,
            Qt::QueuedConnection);
    RunWorker* worker = worker_.get();
    thread_.reset(QThread::create([worker] { worker->Run(); }));
    // Running from here on: a Cancel click can never take a run that has not yet begun for one
    // that has ended.
    state_ = State::Running;
    thread_->start();
}

void RunController::Stop() {
    if (state_ == State::Running) {
        state_ = State::Stopping;
        worker_->RequestStop();
    }
}

void RunController::StopForClose() {
    if (state_ == State::Running || state_ == State::Stopping) {
        state_ = State::Closing;
        worker_->RequestStop();
    }
}

void RunController::OnRunDone(RunResult result) {
    if (shuttingDown_ || !thread_) {
        return;
    }
    // The worker has emitted its last signal: its thread is leaving. A new run starts only
    // once it has gone.
    thread_->wait();
    thread_.reset();
    worker_.reset();
    // A stop the user confirmed after the engine's last look at its flag counts too: the
    // engine's rule then ends the run as stopped, unless its output or an error ended it first.
    if (state_ != State::Running) {
        result.CountStopRequest();
    }
    state_ = state_ == State::Closing ? State::Closed : State::Idle;
    Q_EMIT finished(result);
}

}  // namespace kestrova
