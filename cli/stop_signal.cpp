#include "cli/stop_signal.h"

namespace kestrova {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void RaiseStopFlag(int signalNumber) {
    stopSignal = signalNumber;
}

}  // namespace

const volatile std::sig_atomic_t& InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = RaiseStopFlag;
    sigemptyset(&action.sa_mask);
    // The first signal asks the run to stop after its page; the handler then reverts to the
    // default, so a second one ends a run that hangs in a download.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return stopSignal;
}

}  // namespace kestrova
