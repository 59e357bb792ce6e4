/*
 * Answers HTTP requests on a loopback socket by playing scripts step by step. One thread accepts
 * connections and starts a thread for each; that thread reads the request head, records its
 * target, picks the script for this attempt and plays it until it ends or a step stops it.
 * Scripts, attempt counts, recorded targets and the stop flag are shared under one mutex, with one
 * condition variable to cut pauses short and another to announce requests. Destruction sets the
 * flag, then joins the acceptor before the connection threads.
 */
#include "testsite/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "testsite/request_match.h"
#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

using namespace std::chrono_literals;

HostileStep Send(std::string bytes) {
    return {HostileStep::Kind::Send, std::move(bytes), 0ms};
}
HostileStep Pause(std::chrono::milliseconds pause) {
    return {HostileStep::Kind::Pause, {}, pause};
}
HostileStep Reset() {
    return {HostileStep::Kind::Reset, {}, 0ms};
}

std::string ReasonText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string Head(int status, std::size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonText(status) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

// A socket closed when it goes.
class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The source is left with -1, so its destructor closes nothing and the descriptor is closed
    // once, by the last holder.
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

HostileScript SiteAnswer() {
    return {{HostileStep::Kind::SitePage, {}, 0ms}};
}

HostileScript RawAnswer(std::string bytes) {
    return {Send(std::move(bytes))};
}

HostileScript PlainAnswer(int status, const std::string& body) {
    return {Send(Head(status, body.size()) + body)};
}

HostileScript BusyAnswer(int status, const std::string& retryAfter) {
    const std::string body = "<h1>busy</h1>";
    std::string head = Head(status, body.size());
    // Inserting before a header that Head writes keeps the new line ahead of the blank line that
    // ends the head.
    head.insert(head.find("Content-Length:"), "Retry-After: " + retryAfter + "\r\n");
    return {Send(head + body)};
}

HostileScript ResetAfter(const std::string& body, std::size_t sentBytes) {
    // The pause lets the bytes reach the client before the reset can overtake them.
    return {Send(Head(200, body.size()) + body.substr(0, sentBytes)), Pause(200ms), Reset()};
}

HostileScript ResetBeforeAnswer() {
    return {Reset()};
}

HostileScript Trickle(const std::string& body, std::chrono::milliseconds interval) {
    // The head goes out as one piece; the body follows in single-byte sends, each after its own
    // pause.
    HostileScript script = {Send(Head(200, body.size()))};
    for (char c : body) {
        script.push_back(Pause(interval));
        script.push_back(Send(std::string(1, c)));
    }
    return script;
}

HostileScript EndlessHeaders(std::chrono::milliseconds interval) {
    HostileScript script = {Send("HTTP/1.1 200 OK\r\n")};
    for (int i = 0; i < 10'000; ++i) {
        script.push_back(Pause(interval));
        script.push_back(Send("X-Still-Working: " + std::to_string(i) + "\r\n"));
    }
    return script;
}

class HostileServer::Impl {
  public:
    // Throws if any setup step fails. The listener is a fully built member by then, so its
    // destructor still closes the socket.
    Impl(const SiteModel* model, int port)
        : model_(model), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        socklen_t size = sizeof address;
        const int yes = 1;
        // Must precede bind: it lets a restarted server take the same port while old connections
        // linger in TIME_WAIT.
        if (listener_.Fd() >= 0)
            ::setsockopt(listener_.Fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (listener_.Fd() < 0 ||
            ::bind(listener_.Fd(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_.Fd(), 64) != 0 ||
            ::getsockname(listener_.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("the hostile server cannot listen on 127.0.0.1");
        // getsockname has overwritten the address, so a request for port 0 yields the port the
        // system picked.
        port_ = ntohs(address.sin_port);
        // Started last, in the constructor's body, when the members the loop uses, including those
        // declared after the thread, are ready.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~Impl() {
        {
            // Set under the mutex that a pause waits with. Otherwise the flag could change between
            // a pause's check and its sleep, and the notification would be missed.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The acceptor must end first: it may still be adding to the connection list that the next
        // loop walks.
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
    }

    int Port() const { return port_; }

    void Script(const std::string& path, std::vector<HostileScript> answers) {
        std::lock_guard lock(mutex_);
        scripts_[path] = std::move(answers);
    }

    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    bool WaitForRequest(const std::string& target, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        // The condition is tested before any waiting, so a request that arrived earlier counts and
        // returns true at once.
        return arrived_.wait_for(lock, timeout, [&] {
            return std::any_of(targets_.begin(), targets_.end(),
                               [&](const std::string& t) { return RequestMatches(t, target); });
        });
    }

  private:
    bool Stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void AcceptLoop() {
        while (!Stopping()) {
            pollfd ready{listener_.Fd(), POLLIN, 0};
            // The 20 ms limit brings the loop back to the stop flag even when no client connects.
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            Socket connection(::accept(listener_.Fd(), nullptr, nullptr));
            if (connection.Fd() < 0)
                continue;
            // The socket moves into the thread's lambda, which is mutable so that it can move it
            // on to Serve. Finished threads stay in the list until the destructor joins them.
            connections_.emplace_back(
                [this, c = std::move(connection)]() mutable { Serve(std::move(c)); });
        }
    }

    // The request head, or nothing when the client went away or the server stops.
    std::optional<std::string> ReadHead(int fd) {
        std::string head;
        // Reads until the blank line that ends the headers. Bytes received after it stay in the
        // string and are not used.
        while (head.find("\r\n\r\n") == std::string::npos) {
            // The limit is checked before each read of up to 4096 bytes, so a head can reach
            // 69,632 bytes.
            if (Stopping() || head.size() > 65'536)
                return std::nullopt;
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // Zero means the client closed its side, a negative value an error; either way there
            // is no request to answer.
            if (n <= 0)
                return std::nullopt;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return head;
    }

    HostileScript ScriptFor(const std::string& target) {
        std::lock_guard lock(mutex_);
        // Recorded before the answer starts, so a waiting test can act while the answer is still
        // being played.
        targets_.push_back(target);
        arrived_.notify_all();
        // Without a "?" find gives npos and the path is the whole target.
        const std::string path = target.substr(0, target.find('?'));
        // The whole target wins over the path: "/a?b=1" uses its own script if it has one,
        // otherwise the one for "/a".
        for (const std::string* key : {&target, &path}) {
            const auto found = scripts_.find(*key);
            if (found == scripts_.end() || found->second.empty())
                continue;
            // Counts from zero per script key. With two answers, requests one, two and three get
            // entries 0, 1 and 1. The script is returned as a copy, so it plays without holding
            // the lock.
            const std::size_t attempt = attempts_[*key]++;
            return found->second[std::min(attempt, found->second.size() - 1)];
        }
        return SiteAnswer();
    }

    void Serve(Socket connection) {
        const std::optional<std::string> head = ReadHead(connection.Fd());
        if (!head)
            return;
        // In "GET /a?b=1 HTTP/1.1" the first space is at 3, so the target starts at 4 and runs 6
        // characters to the space at 10.
        const std::size_t targetStart = head->find(' ') + 1;
        const std::string target =
            head->substr(targetStart, head->find(' ', targetStart) - targetStart);
        for (const HostileStep& step : ScriptFor(target)) {
            if (!Play(step, connection.Fd(), target))
                return;
        }
        ::shutdown(connection.Fd(), SHUT_WR);
    }

    // False once the answer has ended (a reset, the client gone, the server stopping).
    bool Play(const HostileStep& step, int fd, const std::string& target) {
        switch (step.kind) {
            case HostileStep::Kind::Send:
                return SendAll(fd, step.bytes);
            case HostileStep::Kind::SitePage: {
                // With no model, each site page is a 404.
                PageAnswer page = model_ == nullptr ? PageAnswer{404, RenderNotFoundPage()}
                                                    : AnswerSiteRequest(*model_, target);
                return SendAll(fd, Head(page.status, page.body.size()) + page.body);
            }
            case HostileStep::Kind::Pause: {
                std::unique_lock lock(mutex_);
                // wait_for returns true only if the server is stopping, so the negation ends the
                // answer then and goes on after a full pause. The mutex is released while waiting,
                // so other connections continue.
                return !wake_.wait_for(lock, step.pause, [this] { return stopping_; });
            }
            case HostileStep::Kind::Reset: {
                // Lingering switched on with a time of zero makes close drop unsent data and send
                // a reset instead of an orderly end.
                const linger resetOnClose{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
                return false;  // closing the socket now sends the reset
            }
        }
        return false;
    }

    static bool SendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error result rather than a SIGPIPE that would end the process.
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Not owned: a model that is passed in must outlive the server.
    const SiteModel* model_;
    Socket listener_;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // only the acceptor adds; joined after it ends
    // Guards the stop flag, scripts, attempts and targets below; mutable so that const queries can
    // lock it.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable arrived_;
    bool stopping_ = false;
    std::map<std::string, std::vector<HostileScript>> scripts_;
    // Kept apart from the scripts: setting a new script for a key does not restart its count.
    std::map<std::string, std::size_t> attempts_;
    std::vector<std::string> targets_;
};

HostileServer::HostileServer(const SiteModel* model, int port)
    : impl_(std::make_unique<Impl>(model, port)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type, which the header
// only declares.
HostileServer::~HostileServer() = default;

std::string HostileServer::Host() const {
    return "127.0.0.1:" + std::to_string(impl_->Port());
}

std::string HostileServer::Url(const std::string& target) const {
    return "http://" + Host() + target;
}

void HostileServer::Script(const std::string& path, std::vector<HostileScript> answers) {
    impl_->Script(path, std::move(answers));
}

std::vector<std::string> HostileServer::Targets() const {
    return impl_->Targets();
}

std::size_t HostileServer::RequestsFor(const std::string& target) const {
    // Counts over a copy, so the lock is not held while matching and requests arriving meanwhile
    // are left out.
    const std::vector<std::string> targets = Targets();
    return static_cast<std::size_t>(std::count_if(
        targets.begin(), targets.end(),
        [&](const std::string& received) { return RequestMatches(received, target); }));
}

bool HostileServer::WaitForRequest(const std::string& target,
                                   std::chrono::milliseconds timeout) const {
    return impl_->WaitForRequest(target, timeout);
}

}  // namespace kestrova::testsite
