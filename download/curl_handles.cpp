#include "download/curl_handles.h"

namespace kestrova {
namespace {

constexpr int kPollMs = 100;

}  // namespace

EasyHandle NewEasyHandle() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;  // a failed init shows up as a failed curl_easy_init
    return EasyHandle(curl_easy_init());
}

MultiDriver::MultiDriver(CURL* easy) : multi_(curl_multi_init()), easy_(easy) {
    added_ = multi_ != nullptr && curl_multi_add_handle(multi_, easy_) == CURLM_OK;
}

MultiDriver::~MultiDriver() {
    if (added_)
        curl_multi_remove_handle(multi_, easy_);
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
}

std::optional<CURLcode> MultiDriver::Step() {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK)
        return CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    if (running == 0)
        return CURLE_FAILED_INIT;
    return std::nullopt;
}

void MultiDriver::Wait() {
    curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
}

}  // namespace kestrova
