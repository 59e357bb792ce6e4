#include "ui/run_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <utility>

#include "ui/run_worker.h"

namespace kestrova {

RunController::RunController(QObject* parent) : QObject(parent) {
    qRegisterMetaType<kestrova::RunResult>();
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
    // Nobody listens any more. The worker may be waiting on a blocking call into this object:
    // deliver such calls (they reach no one now) until its thread has ended.
    disconnect(this, nullptr, nullptr, nullptr);
    while (!thread_->wait(QDeadlineTimer(20))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void RunController::Start(EngineSettings settings, Selection selection) {
    if (state_ != State::Idle) {
        return;
    }
    worker_ = std::make_unique<RunWorker>(std::move(settings), std::move(selection));
    // The engine waits for each of these while the window shows it.
    connect(worker_.get(), &RunWorker::progressRangeSet, this, &RunController::progressRangeSet,
            Qt::BlockingQueuedConnection);
    connect(worker_.get(), &RunWorker::progressStepped, this, &RunController::progressStepped,
            Qt::BlockingQueuedConnection);
    connect(worker_.get(), &RunWorker::statusCounted, this, &RunController::statusCounted,
            Qt::BlockingQueuedConnection);
    connect(worker_.get(), &RunWorker::outageWaiting, this, &RunController::outageWaiting,
            Qt::BlockingQueuedConnection);
    connect(worker_.get(), &RunWorker::workbookSaving, this, &RunController::workbookSaving,
            Qt::BlockingQueuedConnection);
    // Only words for a tooltip: the engine need not wait for them.
    connect(worker_.get(), &RunWorker::timeLeftTold, this, &RunController::timeLeftTold,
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
        result.stopRequested = true;
    }
    if (state_ != State::Closing) {
        state_ = State::Idle;
    }
    Q_EMIT finished(result);
}

}  // namespace kestrova
