// kestrova-demo-site [--port N]: serves the simulated directory site on 127.0.0.1 until
// SIGINT or SIGTERM. Port 0 takes a free port; the first line printed names the site's address.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "testsite/serve_until_stopped.h"
#include "testsite/site_server.h"

namespace {

constexpr int kDefaultPort = 8470;

int PortFromArguments(int argc, char** argv) {
    if (argc == 1)
        return kDefaultPort;
    if (argc == 3 && std::string_view(argv[1]) == "--port") {
        char* end = nullptr;
        const long port = std::strtol(argv[2], &end, 10);
        if (*argv[2] != '\0' && *end == '\0' && port >= 0 && port < 65536)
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
    return kestrova::testsite::ServeUntilStopped("Kestrova demo site", [port] {
        return std::make_unique<kestrova::testsite::SiteServer>(
            &kestrova::testsite::DefaultSiteModel(), port);
    });
}
