/*
 * Runs the simulated site on a loopback port for tests, with an HTTP server on its own thread.
 * Each request is recorded first; a GET then waits for the configured delay and is answered by the
 * setup stored for its address, or else from the site model. Setups make the server misbehave in
 * chosen ways, such as stalling, cutting a body short or dropping the connection. Test threads and
 * server threads share the setups, the delay and the request log under one mutex, and shutdown
 * wakes waiting handlers before it joins the thread. A separate class reserves a port on which
 * nothing listens.
 */
#include "testsite/site_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <variant>

#include "testsite/request_match.h"
#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kLoopback = "127.0.0.1";

// The setups below are plain data, one type for each way to answer. Their type selects the
// matching Apply overload, so a new one also needs an entry in the variant and an overload.
struct BodySetup {
    std::string body;
    int status;
};
struct CloseSetup {};
struct StallSetup {
    std::vector<std::string> pieces;
    std::chrono::milliseconds stall;
};
struct CutSetup {
    std::string body;
    // Never above the body's size, because ServeCutBody limits it before storing.
    std::size_t sentBytes;
};
struct LargeSetup {
    std::size_t size;
    BodyLength length;
};
struct RedirectSetup {
    std::string location;
    int status;
};
using Setup = std::variant<BodySetup, CloseSetup, StallSetup, CutSetup, LargeSetup, RedirectSetup>;

// The port an IPv4 socket address names, or -1.
int PortOf(const sockaddr_storage& address) {
    // Port numbers are not negative, so -1 cannot match the ports DropConnection looks for.
    if (address.ss_family != AF_INET)
        return -1;
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// Ends the server's side of one connection at once, before any response byte: the client
// sees the connection closed (reset) with nothing received. The connection is found among
// this process's sockets by its two ports.
void DropConnection(int localPort, int remotePort) {
    std::error_code ec;
    // Linux lists a process's open descriptors in this directory, each entry named by its number.
    // The library does not hand the handler its socket, hence the search.
    for (const auto& spot : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(spot.path().filename().c_str());
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // Files and other non-sockets fail the first call, and the listening socket, having no
        // peer, fails the second; both are passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        // The order of the ports matters when the client lives in this same process. With the
        // server on 8080 and the client on 50000, the server's end is 8080 to 50000 and the
        // client's end the reverse, so only the former matches.
        if (PortOf(local) != localPort || PortOf(peer) != remotePort)
            continue;
        // Linger switched on with a time of zero makes the later close send a reset instead of an
        // orderly end.
        const linger resetOnClose{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
        // Shuts the connection down but leaves the descriptor open, because the library owns it
        // and closes it later. Closing it here could let its number be reused and then closed by
        // mistake.
        shutdown(fd, SHUT_RDWR);
        return;
    }
}

// Filler for large bodies: HTML-like text, no NUL byte.
const std::string& FillerBlock() {
    // Built once on first use; the language makes that initialization thread-safe, so server
    // threads can share the block. Whole 59-byte lines are added until 65,536 is reached, which
    // gives 1,111 lines or 65,549 bytes.
    static const std::string block = [] {
        std::string text;
        while (text.size() < 64 * 1024)
            text += "<p class=\"filler\">0123456789abcdefghijklmnopqrstuvwxyz</p>\n";
        return text;
    }();
    return block;
}

// The library puts these entries among a request's headers itself. Leaving them out keeps the log
// to what the client sent.
bool IsServerPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

}  // namespace

class SiteServer::Impl {
  public:
    // Returns once the server accepts requests, or throws when the port cannot be had. The model
    // is not copied, so it must outlive the server; null means that just the setups give pages.
    Impl(const SiteModel* model, int port) : model_(model) {
        // In seconds. An idle kept-open connection occupies a worker thread, and a short limit
        // frees it soon.
        server_.set_keep_alive_timeout(1);
        // The library's default also sets SO_REUSEPORT, which lets a second site start on a
        // port that is taken and share its connections; a taken port must be an error.
        server_.set_socket_options([](int socket) {
            // Still wanted for a fixed port: it can be bound again while old connections of an
            // earlier server linger in TIME_WAIT.
            int yes = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // Runs before routing, so requests that no route accepts are logged as well. Unhandled
        // tells the library to go on to the route.
        server_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                Record(request);
                return httplib::Server::HandlerResponse::Unhandled;
            });
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        // Port 0 lets the system pick a free port, and the number it picked is kept for Port and
        // Url. A failed bind ends as -1 in both branches.
        port_ = port == 0 ? server_.bind_to_any_port(kLoopback)
                          : (server_.bind_to_port(kLoopback, port) ? port : -1);
        // Thrown before the thread starts: the destructor does not run for a failed constructor,
        // and destroying a thread that was never joined would end the program.
        if (port_ <= 0)
            throw std::runtime_error("the simulated site cannot listen on " +
                                     std::string(kLoopback) + ":" + std::to_string(port));
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())  // stop() before the accept loop runs would be lost
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~Impl() {
        {
            // The flag is set under the mutex so that a handler between its check and its wait
            // cannot miss the wake-up. Handlers must be woken before the join, or it would last
            // until their stalls ran out.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        thread_.join();
    }

    int Port() const { return port_; }

    void Set(const std::string& path, Setup setup) {
        std::lock_guard lock(mutex_);
        // A later setup for the same path replaces the earlier one.
        setups_.insert_or_assign(path, std::move(setup));
    }

    void ClearSetups() {
        std::lock_guard lock(mutex_);
        setups_.clear();
    }

    void DelayAnswers(std::chrono::milliseconds delay) {
        std::lock_guard lock(mutex_);
        answerDelay_ = delay;
    }

    std::vector<RecordedRequest> Requests() const {
        // Returns a copy, so the caller can read it while further requests arrive.
        std::lock_guard lock(mutex_);
        return requests_;
    }

    void ClearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    bool WaitForRequest(const std::string& target, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        // The log is checked before waiting, so a request that came before this call counts too;
        // clear the log first to wait for a fresh one. True means the request arrived, not that
        // its answer was sent.
        return arrived_.wait_for(lock, timeout, [&] {
            return std::any_of(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) {
                return RequestMatches(r.target, target);
            });
        });
    }

  private:
    void Record(const httplib::Request& request) {
        RecordedRequest record{
            request.method, request.target, request.version, {}, std::chrono::steady_clock::now()};
        // A header sent several times gives several entries. Their order is that of the library's
        // container, which need not be the order on the wire.
        for (const auto& [name, value] : request.headers) {
            if (!IsServerPseudoHeader(name))
                record.headers.emplace_back(name, value);
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(record));
        }
        // Notifies after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        arrived_.notify_all();
    }

    std::optional<Setup> FindSetup(const httplib::Request& request) const {
        std::lock_guard lock(mutex_);
        // The full target comes first, then the path without its query. A setup for "/a" thus also
        // answers "/a?x=1", unless that target has a setup of its own.
        for (const std::string* key : {&request.target, &request.path}) {
            if (const auto found = setups_.find(*key); found != setups_.end())
                return found->second;
        }
        return std::nullopt;
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        // AnswerDelay has released the mutex before Pause takes it; holding it across both would
        // deadlock. On false the server is stopping, so no answer is prepared.
        if (!Pause(AnswerDelay()))
            return;
        if (std::optional<Setup> setup = FindSetup(request)) {
            // The handler owns this copy of the setup, so an overload may move its contents into
            // the response.
            std::visit([&](auto& chosen) { Apply(chosen, request, response); }, *setup);
            return;
        }
        if (model_ == nullptr) {
            response.status = 404;
            response.set_content(RenderNotFoundPage(), kHtml);
            return;
        }
        PageAnswer page = AnswerSiteRequest(*model_, request.target);
        response.status = page.status;
        response.set_content(std::move(page.body), kHtml);
    }

    void Apply(BodySetup& setup, const httplib::Request&, httplib::Response& response) {
        response.status = setup.status;
        response.set_content(std::move(setup.body), kHtml);
    }

    void Apply(CloseSetup&, const httplib::Request& request, httplib::Response& response) {
        DropConnection(request.local_port, request.remote_port);
        // The library still tries to write a response after this returns, but the connection is
        // already shut down.
        response.status = 200;
    }

    void Apply(StallSetup& setup, const httplib::Request&, httplib::Response& response) {
        // The summed length is announced up front, so the client knows that more is to come while
        // it waits.
        std::size_t total = 0;
        for (const std::string& piece : setup.pieces)
            total += piece.size();
        // Shared through a pointer because the library may copy the provider, and each copy must
        // see the same position.
        auto next = std::make_shared<std::size_t>(0);
        response.set_content_provider(
            total, kHtml, [this, setup, next](std::size_t, std::size_t, httplib::DataSink& sink) {
                while (*next < setup.pieces.size()) {
                    // No pause before the first piece. An empty piece sends nothing but still
                    // costs its pause: "a", "", "b" with a stall of 2 s leaves 4 s between a and
                    // b, and an empty first piece holds the body back after the headers.
                    if (*next > 0 && !Pause(setup.stall))
                        return false;
                    const std::string& piece = setup.pieces[(*next)++];
                    if (!piece.empty())
                        return sink.write(piece.data(), piece.size());
                }
                return true;
            });
    }

    void Apply(CutSetup& setup, const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            setup.body.size(), kHtml,
            [setup](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= setup.sentBytes)
                    return false;  // the connection closes with the body unfinished
                const std::size_t count = std::min(length, setup.sentBytes - offset);
                return sink.write(setup.body.data() + offset, count);
            });
    }

    void Apply(LargeSetup& setup, const httplib::Request&, httplib::Response& response) {
        const std::size_t size = setup.size;
        const auto writeFrom = [size](std::size_t offset, httplib::DataSink& sink) {
            // The last block is shortened to fit: a size of 100,000 goes out as 65,549 and then
            // 34,451 bytes. The offset must stay below the size, or the subtraction would wrap
            // around.
            const std::size_t count = std::min(FillerBlock().size(), size - offset);
            return sink.write(FillerBlock().data(), count);
        };
        if (setup.length == BodyLength::Announced) {
            response.set_content_provider(
                size, kHtml, [writeFrom](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    return writeFrom(offset, sink);
                });
            return;
        }
        response.set_chunked_content_provider(
            kHtml, [writeFrom, size](std::size_t offset, httplib::DataSink& sink) {
                // A chunked body has no announced length, so the end must be signalled by done().
                // This check also keeps the offset within the range writeFrom needs.
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                return writeFrom(offset, sink);
            });
    }

    void Apply(RedirectSetup& setup, const httplib::Request&, httplib::Response& response) {
        response.set_redirect(setup.location, setup.status);
        response.set_content(
            "<html><body><a href=\"" + setup.location + "\">moved</a></body></html>", kHtml);
    }

    std::chrono::milliseconds AnswerDelay() const {
        std::lock_guard lock(mutex_);
        return answerDelay_;
    }

    // Waits for `stall`; false when the server stops meanwhile.
    bool Pause(std::chrono::milliseconds stall) {
        // Waiting releases the mutex, so other requests and setup changes go on meanwhile. The
        // predicate guards against spurious wake-ups, and a zero stall returns at once.
        std::unique_lock lock(mutex_);
        return !stopped_.wait_for(lock, stall, [this] { return stopping_; });
    }

    const SiteModel* model_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards the stop flag, the delay, the setups and the request log; mutable so that const
    // readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    mutable std::condition_variable arrived_;
    bool stopping_ = false;
    std::chrono::milliseconds answerDelay_{0};
    std::map<std::string, Setup> setups_;
    std::vector<RecordedRequest> requests_;
};

SiteServer::SiteServer(const SiteModel* model, int port)
    : impl_(std::make_unique<Impl>(model, port)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
SiteServer::~SiteServer() = default;

int SiteServer::Port() const {
    return impl_->Port();
}

std::string SiteServer::Host() const {
    return std::string(kLoopback) + ":" + std::to_string(Port());
}

// The target must start with "/", since it is joined directly to the port number.
std::string SiteServer::Url(const std::string& target) const {
    return "http://" + Host() + target;
}

void SiteServer::ServeBody(const std::string& path, std::string body, int status) {
    impl_->Set(path, BodySetup{std::move(body), status});
}

void SiteServer::CloseWithoutResponse(const std::string& path) {
    impl_->Set(path, CloseSetup{});
}

void SiteServer::ServeStalling(const std::string& path, std::vector<std::string> pieces,
                               std::chrono::milliseconds stall) {
    impl_->Set(path, StallSetup{std::move(pieces), stall});
}

void SiteServer::ServeCutBody(const std::string& path, std::string body, std::size_t sentBytes) {
    // Taken before the body is moved from, while its size is still known. A limit at or above the
    // size gives a complete body.
    const std::size_t sent = std::min(sentBytes, body.size());
    impl_->Set(path, CutSetup{std::move(body), sent});
}

void SiteServer::ServeLargeBody(const std::string& path, std::size_t size, BodyLength length) {
    impl_->Set(path, LargeSetup{size, length});
}

void SiteServer::Redirect(const std::string& path, const std::string& location, int status) {
    impl_->Set(path, RedirectSetup{location, status});
}

void SiteServer::RedirectLoop(const std::string& path) {
    // The redirect names the address it was requested at, so a client that follows it gets the
    // same answer again.
    Redirect(path, path);
}

void SiteServer::ClearSetups() {
    impl_->ClearSetups();
}

void SiteServer::DelayAnswers(std::chrono::milliseconds delay) {
    impl_->DelayAnswers(delay);
}

std::vector<RecordedRequest> SiteServer::Requests() const {
    return impl_->Requests();
}

void SiteServer::ClearRequests() {
    impl_->ClearRequests();
}

bool SiteServer::WaitForRequest(const std::string& target,
                                std::chrono::milliseconds timeout) const {
    return impl_->WaitForRequest(target, timeout);
}

// Binds a port without ever listening on it, so connection attempts are refused. Keeping the
// socket open stops the system from giving that port to someone else meanwhile.
ClosedPort::ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the system chooses one, and getsockname then writes
    // the chosen number into the same structure.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Closed by hand, because the destructor does not run when the constructor throws.
        if (socket_ >= 0)
            ::close(socket_);
        throw std::runtime_error("no loopback port can be reserved");
    }
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    ::close(socket_);
}

std::string ClosedPort::Host() const {
    return std::string(kLoopback) + ":" + std::to_string(port_);
}

}  // namespace kestrova::testsite
