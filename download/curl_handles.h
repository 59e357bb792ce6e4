// libcurl's handles, each owned by an object: an easy handle, a header list, and a multi handle
// that drives one easy handle so that its caller looks at the clock and the stop check every
// 100 ms, whatever the site does.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace kestrova {

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

// An easy handle, with libcurl initialised once for the process before the first one.
EasyHandle NewEasyHandle();

// A multi handle driving one easy handle; the easy handle is taken off before either goes.
class MultiDriver {
  public:
    explicit MultiDriver(CURL* easy);
    ~MultiDriver();
    MultiDriver(const MultiDriver&) = delete;
    MultiDriver& operator=(const MultiDriver&) = delete;

    bool Ready() const { return added_; }
    // Moves the transfer on; the transfer's result once it has ended.
    std::optional<CURLcode> Step();
    // Waits for network activity, at most 100 ms.
    void Wait();

  private:
    CURLM* multi_;
    CURL* easy_;
    bool added_ = false;
};

}  // namespace kestrova
