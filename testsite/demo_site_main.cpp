// kestrova-demo-site [--port N] [--page-size N] [--answer-delay-ms N] [--pager-trap NAME]:
// serves the simulated directory site on 127.0.0.1 until SIGINT or SIGTERM. Port 0 takes a free
// port; the first line printed names the site's address. A results page shows 10 hits unless
// --page-size says otherwise (0: every hit on one page); --answer-delay-ms holds every answer
// that long; --pager-trap serves a pager in bad order (count-above-links, loops-to-first-page,
// next-on-other-host, nofollow-next).
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "testsite/serve_until_stopped.h"
#include "testsite/site_server.h"

namespace {

using kestrova::testsite::PagerTrap;

constexpr int kDefaultPort = 8470;

struct DemoOptions {
    int port = kDefaultPort;
    kestrova::testsite::SiteOptions site;
    std::chrono::milliseconds answerDelay{0};
};

std::optional<long> Number(const char* text, long max) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || number < 0 || number > max)
        return std::nullopt;
    return number;
}

std::optional<PagerTrap> TrapNamed(std::string_view name) {
    if (name == "count-above-links")
        return PagerTrap::CountAboveLinks;
    if (name == "loops-to-first-page")
        return PagerTrap::LoopsToFirstPage;
    if (name == "next-on-other-host")
        return PagerTrap::NextOnOtherHost;
    if (name == "nofollow-next")
        return PagerTrap::NofollowNext;
    return std::nullopt;
}

std::optional<DemoOptions> OptionsFromArguments(int argc, char** argv) {
    DemoOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--pager-trap") {
            const std::optional<PagerTrap> trap = TrapNamed(value);
            if (!trap)
                return std::nullopt;
            options.site.pagerTrap = *trap;
            continue;
        }
        const std::optional<long> number = Number(value, name == "--port" ? 65535 : 600'000);
        if (!number)
            return std::nullopt;
        if (name == "--port")
            options.port = static_cast<int>(*number);
        else if (name == "--page-size")
            options.site.pageSize = static_cast<int>(*number);
        else if (name == "--answer-delay-ms")
            options.answerDelay = std::chrono::milliseconds(*number);
        else
            return std::nullopt;
    }
    if (argc % 2 == 0)
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<DemoOptions> options = OptionsFromArguments(argc, argv);
    if (!options) {
        std::cerr << "usage: kestrova-demo-site [--port N] [--page-size N] [--answer-delay-ms N]"
                     " [--pager-trap count-above-links|loops-to-first-page|next-on-other-host|"
                     "nofollow-next]\n";
        return 2;
    }
    // The site's content is the default model's whatever the pager: the same seed, the same
    // spots.
    static const kestrova::testsite::SiteModel model(options->site);
    return kestrova::testsite::ServeUntilStopped("Kestrova demo site", [&options] {
        auto server = std::make_unique<kestrova::testsite::SiteServer>(&model, options->port);
        server->DelayAnswers(options->answerDelay);
        return server;
    });
}
