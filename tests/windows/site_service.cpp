// site_service PROGRAM [ARGUMENT...]: runs PROGRAM (a Windows test program under Wine) with the
// simulated site at its disposal. The site's servers are built for Linux only, so this side
// makes and drives them for the program: sites, hostile sites and closed ports on loopback,
// through the calls of site_service_protocol.h on a control port whose address the program finds
// in KESTROVA_SITE_SERVICE. Exits with the program's exit status.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/windows/site_service_protocol.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace site_service;
using testsite::ClosedPort;
using testsite::HostileServer;
using testsite::SiteModel;
using testsite::SiteServer;

// A site and the model it serves, which must outlive it; a call in progress holds both. A hostile
// site also has the script a test is sending.
template <typename Server>
struct Served {
    // Declared before the server because members are destroyed in reverse order: the server, which
    // holds a raw pointer to the model, goes first.
    std::shared_ptr<const SiteModel> model;
    // Shared so that Call can work on a copy. A delete that arrives during a call drops the map's
    // reference, and the server lives until the call ends.
    std::shared_ptr<Server> server;
    // Behind a pointer because Call copies the whole struct: steps added through the copy have to
    // reach the vector that the next call will see. A plain vector would lose them.
    std::shared_ptr<std::vector<testsite::HostileScript>> pending =
        std::make_shared<std::vector<testsite::HostileScript>>();
};
using Entry = std::variant<Served<SiteServer>, Served<HostileServer>, std::unique_ptr<ClosedPort>>;

// A call this service can't carry out. Handle reports it like any other std::exception, as status
// 400 with the message as the body.
struct BadCall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing parameter is an error, but a present one with an empty value is returned as it is, so
// an empty body can be served.
std::string Param(const httplib::Request& request, const char* name) {
    if (!request.has_param(name))
        throw BadCall(std::string("missing parameter ") + name);
    return request.get_param_value(name);
}

// Text that isn't a number, or one out of range, makes stoll throw, and Handle turns that into a
// 400 as well.
long long Number(const httplib::Request& request, const char* name) {
    return std::stoll(Param(request, name));
}

std::chrono::milliseconds Ms(const httplib::Request& request, const char* name) {
    return std::chrono::milliseconds(Number(request, name));
}

// Collects the values of a repeated parameter in the order they were sent, which script steps and
// stalling pieces depend on. Unlike Param, a missing name isn't an error and gives an empty list.
std::vector<std::string> Params(const httplib::Request& request, const char* name) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < request.get_param_value_count(name); ++i)
        values.push_back(request.get_param_value(name, i));
    return values;
}

// The counterpart of ServerKind on the Windows side. "none" gives a null model; otherwise all four
// options are required.
std::shared_ptr<const SiteModel> ModelOf(const httplib::Request& request) {
    if (request.has_param("model") && request.get_param_value("model") == "none")
        return nullptr;
    testsite::SiteOptions options;
    // Parsed as unsigned rather than through Number, whose signed result can't hold seeds above
    // 9223372036854775807.
    options.seed = std::stoull(Param(request, "seed"));
    options.maxHitsPerSearch = static_cast<int>(Number(request, "max-hits"));
    options.pageSize = static_cast<int>(Number(request, "page-size"));
    options.pagerTrap = static_cast<testsite::PagerTrap>(Number(request, "pager-trap"));
    return std::make_shared<const SiteModel>(options);
}

// The Windows side compares the answer with "1", so both have to keep this spelling.
std::string Answer(bool yes) {
    return yes ? "1" : "0";
}

// Maps an operation name to the method of the same purpose. Parameters are read before the method
// is entered, so a missing one throws with the site unchanged. Operations without a result answer
// "ok".
std::string CallSite(SiteServer& site, const std::string& op, const httplib::Request& request) {
    if (op == "serve-body") {
        site.ServeBody(Param(request, "path"), Param(request, "body"),
                       static_cast<int>(Number(request, "status")));
    } else if (op == "close-without-response") {
        site.CloseWithoutResponse(Param(request, "path"));
    } else if (op == "serve-stalling") {
        site.ServeStalling(Param(request, "path"), Params(request, "piece"), Ms(request, "stall"));
    } else if (op == "serve-cut-body") {
        site.ServeCutBody(Param(request, "path"), Param(request, "body"),
                          static_cast<std::size_t>(Number(request, "sent")));
    } else if (op == "serve-large-body") {
        // Any length other than "chunked" means announced, the two words
        // SiteServer::ServeLargeBody sends.
        site.ServeLargeBody(
            Param(request, "path"), static_cast<std::size_t>(Number(request, "size")),
            Param(request, "length") == "chunked" ? testsite::BodyLength::Chunked
                                                  : testsite::BodyLength::Announced);
    } else if (op == "redirect") {
        site.Redirect(Param(request, "path"), Param(request, "location"),
                      static_cast<int>(Number(request, "status")));
    } else if (op == "redirect-loop") {
        site.RedirectLoop(Param(request, "path"));
    } else if (op == "clear-setups") {
        site.ClearSetups();
    } else if (op == "requests") {
        std::string lines;
        for (const testsite::RecordedRequest& recorded : site.Requests()) {
            // Spaces separate fields and newlines separate requests, so each field is encoded
            // before it is joined; a header value with a space would otherwise shift the fields
            // after it.
            lines += Encode(recorded.method) + " " + Encode(recorded.target) + " " +
                     Encode(recorded.version);
            for (const auto& [name, value] : recorded.headers)
                lines += " " + Encode(name) + " " + Encode(value);
            lines += "\n";
        }
        return lines;
    } else if (op == "clear-requests") {
        site.ClearRequests();
    } else if (op == "wait-for-request") {
        // Blocks this request's handler until the wait ends. Call has released the lock by then,
        // so other calls go on.
        return Answer(site.WaitForRequest(Param(request, "target"), Ms(request, "timeout")));
    } else {
        throw BadCall("no site call " + op);
    }
    return "ok";
}

// Steps arrive as "ANSWER KIND PAUSE_MS BYTES" (BYTES raw, to the end), added to `scripts`.
void AddSteps(const std::vector<std::string>& steps,
              std::vector<testsite::HostileScript>& scripts) {
    for (const std::string& value : steps) {
        std::size_t used = 0;
        // For "1 0 250 a b", stoul uses 1 character and the kind starts at 2; the kind uses 1, so
        // the pause starts at 4; the pause uses 3, so the bytes start at 8 and are "a b", spaces
        // included.
        const std::size_t answer = std::stoul(value, &used);
        std::size_t at = used + 1;
        const int kind = std::stoi(value.substr(at), &used);
        at += used + 1;
        const long long pause = std::stoll(value.substr(at), &used);
        at += used + 1;
        // Steps name their answer by index, so the list grows to fit: a first step for answer 2
        // makes three scripts, the first two empty. Later calls for the same answer append to it.
        if (scripts.size() <= answer)
            scripts.resize(answer + 1);
        // An empty send ends right after the separating space, where substr gives an empty string.
        // The check also covers a value without that space, for which substr would throw.
        scripts[answer].push_back({static_cast<testsite::HostileStep::Kind>(kind),
                                   at <= value.size() ? value.substr(at) : std::string(),
                                   std::chrono::milliseconds(pause)});
    }
}

// A long script (a trickle has two steps a byte) comes in several calls: "script-steps" adds
// to it, "script" adds its last steps and hands it to the server.
std::string CallHostile(HostileServer& site, std::vector<testsite::HostileScript>& pending,
                        const std::string& op, const httplib::Request& request) {
    // Every server has one pending list, and nothing here locks it, so a test has to finish
    // sending one script to a server before it starts another.
    if (op == "script-steps") {
        AddSteps(Params(request, "step"), pending);
    } else if (op == "script") {
        AddSteps(Params(request, "step"), pending);
        // The exchange empties the pending list while handing its steps over, so the next script
        // for this server starts from nothing.
        site.Script(Param(request, "path"), std::exchange(pending, {}));
    } else if (op == "targets") {
        std::string lines;
        for (const std::string& target : site.Targets())
            lines += Encode(target) + "\n";
        return lines;
    } else if (op == "requests-for") {
        return std::to_string(site.RequestsFor(Param(request, "target")));
    } else if (op == "wait-for-request") {
        return Answer(site.WaitForRequest(Param(request, "target"), Ms(request, "timeout")));
    } else {
        throw BadCall("no hostile site call " + op);
    }
    return "ok";
}

// Listens on the control port from a thread of its own and keeps the servers by id. "/new" makes a
// server, "/call" drives it and "/delete" drops it. The mutex guards the map and the id counter,
// not the servers themselves.
class Service {
  public:
    Service() {
        http_.Get("/new", [this](const httplib::Request& rq, httplib::Response& rs) {
            Handle(rs, [&] { return New(rq); });
        });
        http_.Get("/delete", [this](const httplib::Request& rq, httplib::Response& rs) {
            Handle(rs, [&] {
                const std::lock_guard lock(mutex_);
                // Removes the map's hold on the server. If a call is still using it, that call's
                // copy keeps it alive and the last one to finish destroys it.
                if (entries_.erase(std::stoi(Param(rq, "id"))) == 0)
                    throw BadCall("no such site");
                return std::string("ok");
            });
        });
        // A call may wait (wait-for-request): only the lookup holds the lock.
        http_.Get("/call", [this](const httplib::Request& rq, httplib::Response& rs) {
            Handle(rs, [&] { return Call(rq); });
        });
        // Binding comes before the thread starts, so the port is known and address_ is complete
        // once the constructor returns. The system picks a free port.
        const int port = http_.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("no control port");
        address_ = "127.0.0.1:" + std::to_string(port);
        // listen_after_bind blocks until stop(), hence the thread.
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())  // stop() before the accept loop runs would be lost
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The join has to follow stop(), or it would wait forever; without it, destroying a running
    // std::thread would terminate the process. The map is destroyed afterwards, when the listening
    // thread is gone.
    ~Service() {
        http_.stop();
        thread_.join();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    const std::string& Address() const { return address_; }

  private:
    template <typename Work>
    static void Handle(httplib::Response& response, Work&& work) {
        // Runs the work and makes its string the answer. An exception becomes a 400 and a line on
        // stderr, so one bad call doesn't stop the service.
        try {
            response.set_content(work(), "text/plain");
        } catch (const std::exception& error) {
            response.status = 400;
            response.set_content(error.what(), "text/plain");
            std::cerr << "site_service: " << error.what() << "\n";
        }
    }

    std::string New(const httplib::Request& request) {
        const std::string kind = Param(request, "kind");
        Entry entry;
        std::string host;
        if (kind == "site") {
            // The model is made first because the server takes a raw pointer to it. Moving the
            // struct later moves the shared pointers, not the model, so that pointer stays valid.
            Served<SiteServer> served{ModelOf(request), nullptr};
            served.server = std::make_shared<SiteServer>(served.model.get());
            host = served.server->Host();
            entry = std::move(served);
        } else if (kind == "hostile") {
            Served<HostileServer> served{ModelOf(request), nullptr};
            served.server = std::make_shared<HostileServer>(served.model.get());
            host = served.server->Host();
            entry = std::move(served);
        } else if (kind == "closed-port") {
            auto port = std::make_unique<ClosedPort>();
            host = port->Host();
            entry = std::move(port);
        } else {
            throw BadCall("no kind " + kind);
        }
        // Taken after the server has been built, so a slow start doesn't hold up other calls.
        const std::lock_guard lock(mutex_);
        // Ids count up from 1 and aren't reused, so a late call with a deleted id fails instead of
        // reaching a newer server.
        const int id = nextId_++;
        entries_.emplace(id, std::move(entry));
        return std::to_string(id) + " " + host;
    }

    std::string Call(const httplib::Request& request) {
        // At most one of these gets filled, and the one with a server decides which set of calls
        // applies. A closed port fills neither and ends at the throw below.
        Served<SiteServer> site;
        Served<HostileServer> hostile;
        {
            const std::lock_guard lock(mutex_);
            const auto found = entries_.find(std::stoi(Param(request, "id")));
            if (found == entries_.end())
                throw BadCall("no such site");
            if (const auto* served = std::get_if<Served<SiteServer>>(&found->second))
                site = *served;
            if (const auto* served = std::get_if<Served<HostileServer>>(&found->second))
                hostile = *served;
        }
        const std::string op = Param(request, "op");
        if (site.server)
            return CallSite(*site.server, op, request);
        if (hostile.server)
            return CallHostile(*hostile.server, *hostile.pending, op, request);
        throw BadCall("a closed port takes no calls");
    }

    httplib::Server http_;
    std::thread thread_;
    std::string address_;
    std::mutex mutex_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
};

}  // namespace
}  // namespace kestrova::test

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: site_service PROGRAM [ARGUMENT...]\n";
        return 2;
    }
    try {
        // Has to exist before the program starts, since its address goes into the program's
        // environment. It is destroyed after RunToEnd has returned, so it serves for the program's
        // whole run.
        const kestrova::test::Service service;
        // With no further arguments both pointers are equal and the list is empty.
        const std::vector<std::string> arguments(argv + 2, argv + argc);
        return kestrova::test::RunToEnd(
            argv[1], arguments,
            {{std::string(kestrova::test::site_service::kAddressVariable) + "=" +
              service.Address()},
             {},
             {}});
    } catch (const std::exception& error) {
        // Reached when the control port can't be set up or RunToEnd throws. The program may exit
        // with 1 as well, so the message on stderr tells the two apart.
        std::cerr << "site_service: " << error.what() << "\n";
        return 1;
    }
}
