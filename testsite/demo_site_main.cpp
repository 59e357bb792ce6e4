// kestrova-demo-site [--port N] [--changed]: serves the simulated directory site on 127.0.0.1
// until SIGINT or SIGTERM. Port 0 takes a free port; the first line printed names the site's
// address. --changed serves the site as a later harvest finds it (an entry gone, one new, a new
// phone number, a new 更新日 alone, an entry listed twice), to try the change report.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "testsite/serve_until_stopped.h"
#include "testsite/site_server.h"

namespace {

constexpr int kDefaultPort = 8470;

struct DemoArguments {
    int port = kDefaultPort;
    bool changed = false;
    bool valid = true;
};

DemoArguments ParseArguments(int argc, char** argv) {
    DemoArguments parsed;
    for (int i = 1; i < argc && parsed.valid; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--changed") {
            parsed.changed = true;
        } else if (argument == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const char* value = argv[++i];
            const long port = std::strtol(value, &end, 10);
            parsed.valid = *value != '\0' && *end == '\0' && port >= 0 && port < 65536;
            parsed.port = static_cast<int>(port);
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

}  // namespace

int main(int argc, char** argv) {
    const DemoArguments arguments = ParseArguments(argc, argv);
    if (!arguments.valid) {
        std::cerr << "usage: kestrova-demo-site [--port N] [--changed]\n";
        return 2;
    }
    static const kestrova::testsite::SiteModel changedModel(
        kestrova::testsite::SiteOptions{.changedSinceLastHarvest = true});
    const kestrova::testsite::SiteModel* model =
        arguments.changed ? &changedModel : &kestrova::testsite::DefaultSiteModel();
    return kestrova::testsite::ServeUntilStopped("Kestrova demo site", [model, &arguments] {
        return std::make_unique<kestrova::testsite::SiteServer>(model, arguments.port);
    });
}
