// A small HTTP server on 127.0.0.1 built on raw sockets, for faults a library server cannot
// make: a reset at an exact body byte, header lines sent one at a time, a body that trickles,
// a different answer for each attempt at the same page. Paths without a script get the site's
// page as one plain, complete answer. Every connection is closed after its answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "testsite/site_model.h"

namespace kestrova::testsite {

// One step of an answer.
struct HostileStep {
    enum class Kind { Send, Pause, Reset, SitePage };
    Kind kind = Kind::Send;
    std::string bytes;                // Send
    std::chrono::milliseconds pause;  // Pause
};
using HostileScript = std::vector<HostileStep>;

// The head of a whole answer: status line, Content-Type, Content-Length, Connection: close.
std::string AnswerHead(int status, std::size_t length);
// The site's own page for the request, as an unscripted path gets it.
HostileScript SiteAnswer();
// Exactly these bytes, then the connection closes.
HostileScript RawAnswer(std::string bytes);
// Exactly these bytes, then the connection is reset.
HostileScript RawAnswerThenReset(std::string bytes);
// A whole answer: status line, Content-Length, Connection: close, the body.
HostileScript PlainAnswer(int status, const std::string& body);
// A "busy" answer (429, 503...) that names its wait in a Retry-After header ("2", or a date).
HostileScript BusyAnswer(int status, const std::string& retryAfter);
// Announces the whole body, sends its first `sentBytes` bytes, then resets the connection.
HostileScript ResetAfter(const std::string& body, std::size_t sentBytes);
// Accepts the request and resets the connection before any byte of the answer.
HostileScript ResetBeforeAnswer();
// Announces the body, then sends it one byte every `interval`.
HostileScript Trickle(const std::string& body, std::chrono::milliseconds interval);
// Accepts the request and never sends a byte, holding the connection open until the server goes.
HostileScript Silence();
// A status line, then one more header line every `interval`, never ending the headers.
HostileScript EndlessHeaders(std::chrono::milliseconds interval);

class HostileServer {
  public:
    // Port 0 picks a free port.
    explicit HostileServer(const SiteModel* model = &DefaultSiteModel(), int port = 0);
    // Ends every answer at once (pauses included) and closes every connection.
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string Host() const;  // "127.0.0.1:PORT"
    std::string Url(const std::string& target) const;

    // The answers to the first, second... request for `path` (its whole target first, then its
    // path); the last one answers every later request.
    void Script(const std::string& path, std::vector<HostileScript> answers);

    // The request targets received, in order.
    std::vector<std::string> Targets() const;
    // Requests whose whole target, or whose path, is `target`.
    std::size_t RequestsFor(const std::string& target) const;
    // Waits until a request for `target` (its whole target, or its path) has arrived, at most
    // `timeout`; whether one has.
    bool WaitForRequest(const std::string& target, std::chrono::milliseconds timeout) const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestrova::testsite
