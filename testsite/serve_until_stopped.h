// What the site programs share: start a server, say where it listens, and serve until SIGINT
// or SIGTERM.
#pragma once

#include <exception>
#include <iostream>
#include <string>

#include <csignal>

namespace kestrova::testsite {

// Runs `startServer` (which returns the running server) and keeps it alive until a stop signal;
// 1 when it could not start. The stop signals are blocked before any server thread starts, so
// only the wait here sees them.
template <typename StartServer>
int ServeUntilStopped(const char* programName, StartServer&& startServer) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        const auto server = startServer();
        std::cout << programName << ": " << server->Url("/") << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        std::cout << "stopping" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << programName << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kestrova::testsite
