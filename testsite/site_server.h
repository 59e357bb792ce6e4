// The simulated directory site as an HTTP server on 127.0.0.1, running in this process.
// Besides the site's pages it serves whatever a test sets up at a path (exact bytes, or a
// fault), and it records every request it receives. All members are thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testsite/site_model.h"

namespace kestrova::testsite {

struct RecordedRequest {
    std::string method;
    std::string target;   // path and query exactly as in the request line
    std::string version;  // "HTTP/1.1"
    // The header lines received, in the server's order (sorted by name, case ignored).
    std::vector<std::pair<std::string, std::string>> headers;
    // When the request had arrived whole (the site's own clock; before any answer delay).
    std::chrono::steady_clock::time_point arrived{};

    std::string Header(const std::string& name) const;  // "" when absent
};

enum class BodyLength {
    Announced,  // Content-Length before the body
    Chunked,    // chunked transfer encoding: the size is known only at the end
};

class SiteServer {
  public:
    // Serves `model`'s pages (only what a test sets up when null). Port 0 picks a free port.
    explicit SiteServer(const SiteModel* model = &DefaultSiteModel(), int port = 0);
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    int Port() const;
    std::string Host() const;                          // "127.0.0.1:PORT"
    std::string Url(const std::string& target) const;  // "http://127.0.0.1:PORT" + target

    // Set-ups for one path. A request matches by its whole target first, then by its path; a
    // later set-up for the same path replaces the earlier one.
    void ServeBody(const std::string& path, std::string body, int status = 200);
    void CloseWithoutResponse(const std::string& path);
    // Sends the pieces in turn with `stall` before each piece after the first (the first may be
    // empty: then the stall comes before any body byte). The full length is announced.
    void ServeStalling(const std::string& path, std::vector<std::string> pieces,
                       std::chrono::milliseconds stall);
    // Announces the whole body but closes the connection after its first `sentBytes` bytes.
    void ServeCutBody(const std::string& path, std::string body, std::size_t sentBytes);
    void ServeLargeBody(const std::string& path, std::size_t size, BodyLength length);
    void Redirect(const std::string& path, const std::string& location, int status = 302);
    void RedirectLoop(const std::string& path);
    void ClearSetups();
    // Every answer from now on waits this long before it is sent, as a busy or far site's does.
    void DelayAnswers(std::chrono::milliseconds delay);

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // Waits until a request for `target` (its whole target, or its path) has arrived, at most
    // `timeout`; whether one has.
    bool WaitForRequest(const std::string& target, std::chrono::milliseconds timeout) const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The simulated site on one port, which a test can take down (a connection is then refused, as
// when a site has gone) and bring back on the same port, during a run. Thread-safe.
class SiteWithOutages {
  public:
    // Serves `model`'s pages; port 0 picks a free port, kept for every later life.
    explicit SiteWithOutages(const SiteModel* model = &DefaultSiteModel(), int port = 0);
    ~SiteWithOutages();
    SiteWithOutages(const SiteWithOutages&) = delete;
    SiteWithOutages& operator=(const SiteWithOutages&) = delete;

    std::string Host() const;  // "127.0.0.1:PORT"
    void TakeDown();           // no effect while down
    void BringBack();          // no effect while up
    // The request targets received in every life, in order.
    std::vector<std::string> Targets() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A loopback port where nothing listens while this object lives: a connection is refused.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return port_; }
    std::string Host() const;  // "127.0.0.1:PORT"

  private:
    int socket_ = -1;  // bound, never listening: keeps the port from being taken
    int port_ = 0;
};

}  // namespace kestrova::testsite
