// kestrova-demo-site [--port N]: serves the simulated directory site on 127.0.0.1 until
// SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "testsite/site_server.h"

namespace {

constexpr int kDefaultPort = 8470;

int PortFromArguments(int argc, char** argv) {
    if (argc == 1)
        return kDefaultPort;
    if (argc == 3 && std::string_view(argv[1]) == "--port") {
        char* end = nullptr;
        const long port = std::strtol(argv[2], &end, 10);
        if (*argv[2] != '\0' && *end == '\0' && port > 0 && port < 65536)
            return static_cast<int>(port);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int port = PortFromArguments(argc, argv);
    if (port < 0) {
        std::cerr << "usage: kestrova-demo-site [--port N]\n";
        return 2;
    }
    // Block the stop signals before any server thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        kestrova::testsite::SiteServer site(&kestrova::testsite::DefaultSiteModel(), port);
        std::cout << "Kestrova demo site: " << site.Url("/") << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        std::cout << "stopping" << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "kestrova-demo-site: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
