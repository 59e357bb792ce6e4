// kestrova-hostile-site [--port N] [FAULT PATH]...: serves the simulated directory site on
// 127.0.0.1 with the given pages misbehaving, until SIGINT or SIGTERM. Faults:
//   --trickle PATH          the page, one byte a second
//   --endless-headers PATH  one more header line every 20 s, never a body
//   --silent PATH           the request accepted, never a byte of an answer
//   --busy-twice PATH       503 twice, then the page
//   --status CODE PATH      that status with a plain body, every time
//   --reset-at BYTES PATH   the page announced whole, reset after BYTES bytes
//   --reset PATH            a reset before any answer
//   --chunk-trunc PATH      the page in chunks, the connection ended inside its last chunk
//   --chunk-bad PATH        the page in chunks, one size line not hexadecimal ("zz")
//   --huge-header PATH      a header line of 2 MiB before the page
//   --no-status PATH        the page with no status line (an HTTP/0.9 answer)
//   --gzip PATH             the page sent as it is, but marked Content-Encoding: gzip
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testsite/hostile_server.h"
#include "testsite/serve_until_stopped.h"
#include "testsite/site_pages.h"

namespace {

using namespace kestrova::testsite;
using namespace std::chrono_literals;

constexpr int kDefaultPort = 8471;

std::string SitePage(const std::string& path) {
    return AnswerSiteRequest(DefaultSiteModel(), path).body;
}

std::string Chunk(std::string_view data, std::string_view sizeLine = {}) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", data.size());
    return std::string(sizeLine.empty() ? std::string_view(size) : sizeLine) + "\r\n" +
           std::string(data) + "\r\n";
}

// The page's first half as one chunk, then its second half under `secondSize` (its true size
// when empty); `whole` adds the last chunk.
std::string ChunkedPage(const std::string& path, std::string_view secondSize, bool whole) {
    const std::string page = SitePage(path);
    const std::size_t half = page.size() / 2;
    std::string second = Chunk(std::string_view(page).substr(half), secondSize);
    if (!whole)
        second.resize(second.size() / 2);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           Chunk(std::string_view(page).substr(0, half)) + second + (whole ? "0\r\n\r\n" : "");
}

std::string PlainPage(const std::string& path, const std::string& extraHeader) {
    const std::string page = SitePage(path);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n" + extraHeader +
           "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
}

// Applies the faults to `server` (only checks them when there is none yet); false on a
// malformed argument list.
bool ApplyFaults(int argc, char** argv, HostileServer* server) {
    HostileServer* const target = server;
    const auto script = [target](const std::string& path, std::vector<HostileScript> answers) {
        if (target != nullptr)
            target->Script(path, std::move(answers));
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (option == "--port") {
            next();
        } else if (option == "--trickle") {
            const std::string path = next();
            script(path, {Trickle(SitePage(path), 1s)});
        } else if (option == "--endless-headers") {
            script(next(), {EndlessHeaders(20s)});
        } else if (option == "--silent") {
            script(next(), {Silence()});
        } else if (option == "--busy-twice") {
            const HostileScript busy = PlainAnswer(503, "Service Unavailable");
            script(next(), {busy, busy, SiteAnswer()});
        } else if (option == "--status") {
            const int status = std::atoi(next().c_str());
            script(next(), {PlainAnswer(status, "Status " + std::to_string(status))});
        } else if (option == "--reset-at") {
            const auto bytes = static_cast<std::size_t>(std::atol(next().c_str()));
            const std::string path = next();
            script(path, {ResetAfter(SitePage(path), bytes)});
        } else if (option == "--reset") {
            script(next(), {ResetBeforeAnswer()});
        } else if (option == "--chunk-trunc") {
            const std::string path = next();
            script(path, {RawAnswer(ChunkedPage(path, {}, false))});
        } else if (option == "--chunk-bad") {
            const std::string path = next();
            script(path, {RawAnswer(ChunkedPage(path, "zz", true))});
        } else if (option == "--huge-header") {
            const std::string path = next();
            const std::string huge = "X-Huge: " + std::string(std::size_t{2} << 20, 'a') + "\r\n";
            script(path, {RawAnswer(PlainPage(path, huge))});
        } else if (option == "--no-status") {
            const std::string path = next();
            script(path, {RawAnswer(SitePage(path))});
        } else if (option == "--gzip") {
            const std::string path = next();
            script(path, {RawAnswer(PlainPage(path, "Content-Encoding: gzip\r\n"))});
        } else {
            return false;
        }
        if (i >= argc)
            return false;
    }
    return true;
}

int PortOf(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--port")
            return std::atoi(argv[i + 1]);
    }
    return kDefaultPort;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ApplyFaults(argc, argv, nullptr)) {
        std::cerr
            << "usage: kestrova-hostile-site [--port N] [--trickle PATH] "
               "[--endless-headers PATH] [--silent PATH] [--busy-twice PATH] [--status CODE PATH] "
               "[--reset-at BYTES PATH] [--reset PATH] [--chunk-trunc PATH] "
               "[--chunk-bad PATH] [--huge-header PATH] [--no-status PATH] "
               "[--gzip PATH]...\n";
        return 2;
    }
    return ServeUntilStopped("kestrova-hostile-site", [&] {
        auto server = std::make_unique<HostileServer>(&DefaultSiteModel(), PortOf(argc, argv));
        ApplyFaults(argc, argv, server.get());
        return server;
    });
}
