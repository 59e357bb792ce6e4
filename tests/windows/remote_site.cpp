// The simulated site's servers for the Windows test programs: the same classes as on Linux,
// whose servers run on the Linux side (site_service, which starts the program under Wine). Each
// object asks the service for a server of its own on loopback and passes every call on; the
// engine's own download reaches the service.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "download/download.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/site_service_protocol.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::testsite {
namespace {

using namespace test::site_service;
using Params = std::vector<std::pair<std::string, std::string>>;

// Throws when the variable is unset, and an empty value counts as unset, so a test program started
// without the service stops with a message instead of calling a URL with no host.
std::string ServiceAddress() {
    const char* address = std::getenv(kAddressVariable);
    if (address == nullptr || *address == '\0')
        throw std::runtime_error(std::string("no ") + kAddressVariable +
                                 ": run this program through site_service");
    return address;
}

// One call to the service: its answer, or an exception naming the call.
std::string Ask(const std::string& what, const Params& params) {
    // Read once for the whole process. If ServiceAddress throws, the static stays uninitialised
    // and the next call tries again.
    static const std::string address = ServiceAddress();
    static std::atomic<int> serial{0};
    std::string url = "http://" + address + "/" + what;
    char separator = '?';
    for (const auto& [name, value] : params) {
        // The first parameter follows '?', later ones '&', as in /call?id=3&op=redirect. Values
        // are encoded; names go out as they are, so they have to be plain words like the ones used
        // here.
        url += separator + name + "=" + Encode(value);
        separator = '&';
    }
    DownloadRequest request;
    request.url = url;
    request.limits.stallTimeout = std::chrono::minutes(5);  // a call may wait for a request
    // The process id separates programs running at the same time and the atomic serial separates
    // calls from several threads; with a shared name, one call could read another's answer.
    const std::filesystem::path answer =
        std::filesystem::temp_directory_path() /
        ("kestrova-site-service-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(serial++));
    const DownloadResult result = DownloadToFile(request, answer, [] { return false; });
    // The file is read and removed before the status is looked at, so a failed call doesn't leave
    // its answer file in the temporary folder.
    std::string text = test::ReadFileBytes(answer);
    std::filesystem::remove(answer);
    if (result.status != DownloadStatus::Complete) {
        std::string call = what;
        // Only the op and kind values go into the message, giving for instance "site service: call
        // redirect: " and the reason; bodies and script bytes would swamp it.
        for (const auto& [name, value] : params) {
            if (name == "op" || name == "kind")
                call += " " + value;
        }
        throw std::runtime_error("site service: " + call + ": " + result.reason);
    }
    return text;
}

// A server of the service's, named by its id; deleted with this object.
class RemoteServer {
  public:
    explicit RemoteServer(Params kind) {
        const std::vector<std::string> fields = Fields(Lines(Ask("new", kind)).at(0));
        id_ = fields.at(0);
        host_ = fields.at(1);
    }
    // A destructor is noexcept by default, so an exception from Ask that got out of here would end
    // the test program.
    ~RemoteServer() {
        try {
            Ask("delete", {{"id", id_}});
        } catch (const std::exception&) {
            // the service has ended: its servers have gone with it
        }
    }
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    const std::string& Host() const { return host_; }
    // Puts the id and the operation in front of the caller's parameters. Repeated names such as
    // "piece" and "step" keep their relative order, which the service relies on.
    std::string Call(const std::string& op, Params params = {}) const {
        params.insert(params.begin(), {{"id", id_}, {"op", op}});
        return Ask("call", params);
    }

  private:
    std::string id_;
    std::string host_;
};

// A model can't cross to the other process, so its options travel and ModelOf in the service
// builds a model from them. An option added to one side has to be added to the other. The pager
// trap goes as its enum number, so both programs need the same enum values.
Params ServerKind(const char* kind, const SiteModel* model) {
    if (model == nullptr)
        return {{"kind", kind}, {"model", "none"}};
    return {{"kind", kind},
            {"seed", std::to_string(model->Options().seed)},
            {"max-hits", std::to_string(model->Options().maxHitsPerSearch)},
            {"page-size", std::to_string(model->Options().pageSize)},
            {"pager-trap", std::to_string(static_cast<int>(model->Options().pagerTrap))}};
}

// The service creates its servers without passing a port, so a test that asks for a particular one
// is refused here, before any server is made.
void RequireAnyPort(int port) {
    if (port != 0)
        throw std::invalid_argument("the Linux side picks the port of a site for Windows tests");
}

std::string Ms(std::chrono::milliseconds duration) {
    return std::to_string(duration.count());
}

}  // namespace

// Inherits the constructor that takes the kind; creating an Impl creates the server in the
// service, and destroying it deletes that server.
class SiteServer::Impl : public RemoteServer {
    using RemoteServer::RemoteServer;
};

// The model is read during construction to fill in the parameters; this object keeps no pointer to
// it.
SiteServer::SiteServer(const SiteModel* model, int port) {
    RequireAnyPort(port);
    impl_ = std::make_unique<Impl>(ServerKind("site", model));
}
// Destroying impl_ runs ~RemoteServer, which asks the service to delete the server. It is
// defaulted here because Impl has to be a complete type.
SiteServer::~SiteServer() = default;

int SiteServer::Port() const {
    return std::stoi(Host().substr(Host().rfind(':') + 1));
}
std::string SiteServer::Host() const {
    return impl_->Host();
}
std::string SiteServer::Url(const std::string& target) const {
    return "http://" + Host() + target;
}
// The whole body travels percent-encoded in the request line of a single call, so it has to be
// small enough for the length limit that Script works around.
void SiteServer::ServeBody(const std::string& path, std::string body, int status) {
    impl_->Call("serve-body", {{"path", path}, {"body", body}, {"status", std::to_string(status)}});
}
void SiteServer::CloseWithoutResponse(const std::string& path) {
    impl_->Call("close-without-response", {{"path", path}});
}
void SiteServer::ServeStalling(const std::string& path, std::vector<std::string> pieces,
                               std::chrono::milliseconds stall) {
    // Each piece becomes a parameter of the same name, and the service collects them in this
    // order. No pieces at all means no "piece" parameter, which the service reads as an empty
    // list.
    Params params = {{"path", path}, {"stall", Ms(stall)}};
    for (std::string& piece : pieces)
        params.emplace_back("piece", std::move(piece));
    impl_->Call("serve-stalling", params);
}
void SiteServer::ServeCutBody(const std::string& path, std::string body, std::size_t sentBytes) {
    impl_->Call("serve-cut-body",
                {{"path", path}, {"body", body}, {"sent", std::to_string(sentBytes)}});
}
// Just the size is sent and the service's own server produces the body, so the request-line limit
// doesn't restrict the size.
void SiteServer::ServeLargeBody(const std::string& path, std::size_t size, BodyLength length) {
    impl_->Call("serve-large-body",
                {{"path", path},
                 {"size", std::to_string(size)},
                 {"length", length == BodyLength::Chunked ? "chunked" : "announced"}});
}
void SiteServer::Redirect(const std::string& path, const std::string& location, int status) {
    impl_->Call("redirect",
                {{"path", path}, {"location", location}, {"status", std::to_string(status)}});
}
void SiteServer::RedirectLoop(const std::string& path) {
    impl_->Call("redirect-loop", {{"path", path}});
}
void SiteServer::ClearSetups() {
    impl_->Call("clear-setups");
}

std::vector<RecordedRequest> SiteServer::Requests() const {
    std::vector<RecordedRequest> requests;
    // One line is one request: method, target and version, then header names and values in turn.
    // With five fields the loop runs once, for i = 3, and makes one header. A name without a value
    // at the end would be left out.
    for (const std::string_view line : Lines(impl_->Call("requests"))) {
        const std::vector<std::string> fields = Fields(line);
        RecordedRequest request{fields.at(0), fields.at(1), fields.at(2), {}, {}};
        for (std::size_t i = 3; i + 1 < fields.size(); i += 2)
            request.headers.emplace_back(fields[i], fields[i + 1]);
        requests.push_back(std::move(request));
    }
    return requests;
}
void SiteServer::ClearRequests() {
    impl_->Call("clear-requests");
}
bool SiteServer::WaitForRequest(const std::string& target,
                                std::chrono::milliseconds timeout) const {
    // The waiting happens in the service while this call stays open, so the timeout has to stay
    // below the five-minute stall limit set in Ask.
    return impl_->Call("wait-for-request", {{"target", target}, {"timeout", Ms(timeout)}}) == "1";
}

class HostileServer::Impl : public RemoteServer {
    using RemoteServer::RemoteServer;
};

HostileServer::HostileServer(const SiteModel* model, int port) {
    RequireAnyPort(port);
    impl_ = std::make_unique<Impl>(ServerKind("hostile", model));
}
HostileServer::~HostileServer() = default;

std::string HostileServer::Host() const {
    return impl_->Host();
}
std::string HostileServer::Url(const std::string& target) const {
    return "http://" + Host() + target;
}
// Sent in calls of a few kilobytes: a request line has a length limit. A long send goes as
// several sends in a row, which put the same bytes on the wire.
void HostileServer::Script(const std::string& path, std::vector<HostileScript> answers) {
    constexpr std::size_t kCallBytes = 6000;
    constexpr std::size_t kSendPiece = 1500;  // at most 4,500 bytes once percent-encoded
    Params params = {{"path", path}};
    std::size_t bytes = 0;
    const auto add = [&](std::size_t answer, const HostileStep& step, std::string_view piece) {
        std::string value = std::to_string(answer) + " " +
                            std::to_string(static_cast<int>(step.kind)) + " " + Ms(step.pause) +
                            " " + std::string(piece);
        // The extra 6 is the length of "&step=", which precedes each value in the URL.
        const std::size_t size = Encode(value).size() + 6;
        // The size check stops an empty call when a first step is too large by itself. With 1,500
        // plain letters a piece comes to about 1,520 bytes, so three fit in a call and the fourth
        // starts the next. The exchange leaves the path in place for that next call.
        if (bytes + size > kCallBytes && params.size() > 1) {
            impl_->Call("script-steps", std::exchange(params, {{"path", path}}));
            bytes = 0;
        }
        bytes += size;
        params.emplace_back("step", std::move(value));
    };
    for (std::size_t answer = 0; answer < answers.size(); ++answer) {
        for (const HostileStep& step : answers[answer]) {
            const std::string_view all = step.bytes;
            // A step that isn't a send is never split, and an empty send has to pass here too: the
            // splitting loop below would produce no step for it.
            if (step.kind != HostileStep::Kind::Send || all.size() <= kSendPiece) {
                add(answer, step, all);
                continue;
            }
            for (std::size_t at = 0; at < all.size(); at += kSendPiece)
                add(answer, step, all.substr(at, kSendPiece));
        }
    }
    // Sent even when no steps are left to add, because this call is the one that gives the script
    // to the server.
    impl_->Call("script", params);
}
std::vector<std::string> HostileServer::Targets() const {
    std::vector<std::string> targets;
    for (const std::string_view line : Lines(impl_->Call("targets")))
        targets.push_back(Decode(line));
    return targets;
}
std::size_t HostileServer::RequestsFor(const std::string& target) const {
    // The count comes back as decimal text; anything that doesn't start with a number makes stoul
    // throw.
    return std::stoul(impl_->Call("requests-for", {{"target", target}}));
}
bool HostileServer::WaitForRequest(const std::string& target,
                                   std::chrono::milliseconds timeout) const {
    return impl_->Call("wait-for-request", {{"target", target}, {"timeout", Ms(timeout)}}) == "1";
}

// The port is held on the Linux side; the object keeps the service's id where the Linux class
// keeps its socket.
ClosedPort::ClosedPort() {
    const std::vector<std::string> fields =
        Fields(Lines(Ask("new", {{"kind", "closed-port"}})).at(0));
    socket_ = std::stoi(fields.at(0));
    port_ = std::stoi(fields.at(1).substr(fields.at(1).rfind(':') + 1));
}
ClosedPort::~ClosedPort() {
    try {
        // socket_ holds the service's id here, not a socket handle, so it must never be given to a
        // socket function. Exceptions are swallowed for the same reason as in ~RemoteServer.
        Ask("delete", {{"id", std::to_string(socket_)}});
    } catch (const std::exception&) {
    }
}
std::string ClosedPort::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace kestrova::testsite
