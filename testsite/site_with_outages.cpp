/*
 * Keeps one SiteServer in an optional that is emptied for an outage and refilled on the same port.
 * Each server's record ends with it, so its targets are first added to a list that spans all
 * lives. A mutex orders these changes and the reads of the list.
 */
#include <mutex>
#include <optional>

#include "testsite/site_server.h"

namespace kestrova::testsite {

class SiteWithOutages::Impl {
  public:
    Impl(const SiteModel* model, int port) : model_(model) {
        server_.emplace(model_, port);
        port_ = server_->Port();
    }

    // Needs no lock: port_ is fixed once construction ends.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    void TakeDown() {
        std::lock_guard lock(mutex_);
        if (!server_)
            return;
        KeepRequests();
        server_.reset();
    }

    void BringBack() {
        std::lock_guard lock(mutex_);
        // Uses the port first obtained, not the one requested, which may have been 0. If binding
        // throws, the optional stays empty and the site stays down.
        if (!server_)
            server_.emplace(model_, port_);
    }

    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> targets = earlier_;
        if (server_) {
            for (const RecordedRequest& request : server_->Requests())
                targets.push_back(request.target);
        }
        return targets;
    }

  private:
    // The caller holds mutex_ and has checked that server_ is set.
    void KeepRequests() {
        for (const RecordedRequest& request : server_->Requests())
            earlier_.push_back(request.target);
    }

    const SiteModel* model_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::optional<SiteServer> server_;
    std::vector<std::string> earlier_;  // the requests of the lives before this one
};

SiteWithOutages::SiteWithOutages(const SiteModel* model, int port)
    : impl_(std::make_unique<Impl>(model, port)) {}

SiteWithOutages::~SiteWithOutages() = default;

std::string SiteWithOutages::Host() const {
    return impl_->Host();
}

void SiteWithOutages::TakeDown() {
    impl_->TakeDown();
}

void SiteWithOutages::BringBack() {
    impl_->BringBack();
}

std::vector<std::string> SiteWithOutages::Targets() const {
    return impl_->Targets();
}

}  // namespace kestrova::testsite
