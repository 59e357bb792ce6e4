// The libcurl download backend: one easy handle per request, driven through a multi handle so
// that the stop check and the time bounds are looked at every 100 ms whatever the site does.
#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "download/download.h"
#include "download/download_hop.h"
#include "download/download_parts.h"
#include "download/download_reason.h"

namespace kestrova {
namespace {

constexpr int kPollMs = 100;

void EnsureCurlInitialised() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;  // a failed init shows up as a failed curl_easy_init below
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

// A multi handle driving one easy handle; the easy handle is taken off before either goes.
class MultiDriver {
  public:
    explicit MultiDriver(CURL* easy) : multi_(curl_multi_init()), easy_(easy) {
        added_ = multi_ != nullptr && curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }
    ~MultiDriver() {
        if (added_)
            curl_multi_remove_handle(multi_, easy_);
        if (multi_ != nullptr)
            curl_multi_cleanup(multi_);
    }
    MultiDriver(const MultiDriver&) = delete;
    MultiDriver& operator=(const MultiDriver&) = delete;

    bool Ready() const { return added_; }

    // Moves the transfer on; the transfer's result once it has ended.
    std::optional<CURLcode> Step() {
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

    // Waits for network activity, at most kPollMs.
    void Wait() { curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr); }

  private:
    CURLM* multi_;
    CURL* easy_;
    bool added_ = false;
};

// What the transfer callbacks share.
struct Transfer {
    CURL* handle;
    BlockFileWriter& writer;
    TransferWatch watch;
    std::int64_t maxBodyBytes;
    std::int64_t answerBytes = 0;  // every byte of the answer's heads so far
    std::int64_t headBytes = 0;    // the current head's: its status line and header lines
    bool headEnded = false;        // the final answer's head is complete
    std::string contentEncoding{};
    std::string location{};
    std::optional<DownloadResult> refused{};  // why the transfer was ended at the head
    bool redirect = false;                    // ended at the head of a redirect to follow
    bool tooLarge = false;
};

long ResponseCode(CURL* handle) {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// The value of a header line when its name is `name` (case ignored), blanks and CR LF trimmed.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        !std::equal(name.begin(), name.end(), line.begin(),
                    [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
        return std::nullopt;
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ')
        value.remove_suffix(1);
    return value;
}

// The answer's head has ended: false when the transfer must end here (a refused head, or a
// redirect, whose body is never read).
bool HeadEnded(Transfer& transfer) {
    const int code = static_cast<int>(ResponseCode(transfer.handle));
    if (code < 200)
        return true;  // an interim answer ("100 Continue"): the real one follows
    transfer.headEnded = true;
    transfer.refused = RefusedHead({code, transfer.headBytes, transfer.contentEncoding});
    transfer.redirect = !transfer.refused && IsFollowedRedirect(code) && !transfer.location.empty();
    return !transfer.refused && !transfer.redirect;
}

// Takes one header line of the answer (libcurl hands them over whole, the status line too).
bool TakeHeaderLine(Transfer& transfer, std::string_view line) {
    if (line.starts_with("HTTP/")) {  // a new head: an interim answer may come first
        transfer.headBytes = 0;
        transfer.contentEncoding.clear();
        transfer.location.clear();
    }
    transfer.headBytes += static_cast<std::int64_t>(line.size());
    if (transfer.headBytes > kMaxHeaderBytes) {
        transfer.refused = failed::HeadersTooLarge(kMaxHeaderBytes);
        return false;
    }
    if (line == "\r\n" || line == "\n")
        return HeadEnded(transfer);
    if (const auto encoding = HeaderValue(line, "Content-Encoding"))
        transfer.contentEncoding = *encoding;
    else if (const auto location = HeaderValue(line, "Location"))
        transfer.location = *location;
    return true;
}

// The transfer callbacks, kept together: body bytes and header bytes.
extern "C" {
static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    transfer.watch.Arrived(n);
    const long code = ResponseCode(transfer.handle);
    if (code < 200 || code > 299)
        return n;  // an error page is never stored: it must not be read as the site's page
    if (transfer.writer.Take({data, n}, transfer.maxBodyBytes))
        return n;
    transfer.tooLarge = true;
    return 0;  // less than was handed over ends the transfer
}

static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    transfer.watch.Arrived(n);
    transfer.answerBytes += static_cast<std::int64_t>(n);
    return TakeHeaderLine(transfer, {data, n}) ? n : 0;  // 0 ends the transfer
}
}

HeaderList MakeRequestHeaders() {
    HeaderList list;
    for (const char* line : kRequestHeaders) {
        curl_slist* extended = curl_slist_append(list.get(), line);
        if (extended == nullptr)
            return {};
        (void)list.release();
        list.reset(extended);
    }
    return list;
}

bool Configure(CURL* handle, const HopRequest& request, curl_slist* headers, Transfer& transfer) {
    const DownloadLimits& limits = request.download->limits;
    const CURLcode results[] = {
        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent),
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers),
        // The proxy of the request, or none; the environment plays no part: an empty proxy
        // keeps curl from taking one from it, an empty no-proxy list from bypassing ours.
        curl_easy_setopt(handle, CURLOPT_PROXY, request.download->proxy.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOPROXY, ""),
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L),
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(limits.connectTimeout.count())),
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.maxBodyBytes)),
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody),
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer),
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader),
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer),
    };
    return std::all_of(std::begin(results), std::end(results),
                       [](CURLcode rc) { return rc == CURLE_OK; });
}

// libcurl's error codes in the words both backends use.
DownloadResult FailureOf(CURLcode rc, const Transfer& transfer, const HopRequest& request,
                         const char* curlMessage) {
    CURL* handle = transfer.handle;
    const DownloadLimits& limits = request.download->limits;
    curl_off_t announced = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const std::int64_t received = transfer.writer.Received();
    long osError = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
    const bool viaProxy = !request.download->proxy.empty();
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return failed::HostNotFound(false);
        case CURLE_COULDNT_RESOLVE_PROXY:
            return failed::HostNotFound(true);
        case CURLE_COULDNT_CONNECT:
            if (osError == ECONNREFUSED)
                return failed::ConnectionRefused(viaProxy);
            return failed::CannotConnect(osError != 0 ? std::strerror(static_cast<int>(osError))
                                                      : curlMessage);
        case CURLE_OPERATION_TIMEDOUT:
            return failed::ConnectTimedOut(limits);
        case CURLE_URL_MALFORMAT:
            return failed::NotAnAddress();
        case CURLE_UNSUPPORTED_PROTOCOL:
            // With no status line at all it is the answer that is not HTTP (HTTP/0.9 or noise).
            return ResponseCode(handle) == 0 ? failed::NotAnHttpAnswer() : failed::NotHttp();
        case CURLE_WEIRD_SERVER_REPLY:
            return failed::NotAnHttpAnswer();
        case CURLE_FILESIZE_EXCEEDED:
            return failed::TooLarge(limits.maxBodyBytes);
        default:
            break;
    }
    if (transfer.tooLarge)
        return failed::TooLarge(limits.maxBodyBytes);
    if (transfer.answerBytes == 0)
        return failed::ClosedBeforeAnswer();
    if (!transfer.headEnded) {
        // libcurl refuses a header line over its own bound as if out of memory.
        return rc == CURLE_OUT_OF_MEMORY ? failed::HeadersTooLarge(kMaxHeaderBytes)
                                         : failed::CutOffInHeaders();
    }
    // libcurl tells a malformed chunk only in its message text.
    if (std::string_view(curlMessage).find("chunk") != std::string_view::npos)
        return failed::BrokenChunks(received);
    if (announced >= 0 || received > 0 || rc == CURLE_PARTIAL_FILE)
        return failed::CutOff(received, announced);
    return failed::BrokenAnswer(*curlMessage != '\0' ? curlMessage : curl_easy_strerror(rc));
}

// The final answer's Retry-After header as it came; empty when it had none.
std::string RetryAfterHeader(CURL* handle) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return {};
    return header->value;
}

DownloadResult WithStatus(DownloadResult result, int status) {
    result.httpStatus = status;
    return result;
}

// The request's result once libcurl has ended the transfer.
HopResult Finish(CURLcode rc, Transfer& transfer, const HopRequest& request,
                 const char* curlMessage) {
    const int status = static_cast<int>(ResponseCode(transfer.handle));
    if (transfer.refused)
        return {WithStatus(*transfer.refused, status), {}};
    if (transfer.redirect)
        return {failed::HttpStatus(status), transfer.location};
    if (rc == CURLE_OK && status >= 200 && status <= 299)
        return {{DownloadStatus::Complete, false, status, {}}, {}};
    if (transfer.writer.Failed() && rc == CURLE_WRITE_ERROR && !transfer.tooLarge)
        return {WithStatus(failed::StoreFailed(), status), {}};
    if (rc == CURLE_OK) {
        DownloadResult answer = failed::HttpStatus(status);
        answer.retryAfter = RetryAfterHeader(transfer.handle);
        return {std::move(answer), {}};
    }
    return {WithStatus(FailureOf(rc, transfer, request, curlMessage), status), {}};
}

}  // namespace

HopResult RequestOnce(const HopRequest& request, BlockFileWriter& file,
                      const StopCheck& stopRequested) {
    EnsureCurlInitialised();
    EasyHandle handle(curl_easy_init());
    HeaderList headers = MakeRequestHeaders();
    const DownloadLimits& limits = request.download->limits;
    Transfer transfer{handle.get(), file, TransferWatch(limits, request.attemptStart),
                      limits.maxBodyBytes};
    char curlMessage[CURL_ERROR_SIZE] = {};
    if (!handle || !headers || !Configure(handle.get(), request, headers.get(), transfer) ||
        curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, curlMessage) != CURLE_OK)
        return {failed::SetUpFailed(), {}};
    MultiDriver driver(handle.get());
    if (!driver.Ready())
        return {failed::SetUpFailed(), {}};
    for (;;) {
        // Ended early (a stop, a bound): the status so far.
        const auto endedEarly = [&](DownloadResult result) {
            return HopResult{
                WithStatus(std::move(result), static_cast<int>(ResponseCode(handle.get()))), {}};
        };
        if (stopRequested && stopRequested())
            return endedEarly(failed::Stopped());
        if (const std::optional<CURLcode> rc = driver.Step())
            return Finish(*rc, transfer, request, curlMessage);
        if (std::optional<DownloadResult> bound = transfer.watch.Exceeded())
            return endedEarly(std::move(*bound));
        driver.Wait();
    }
}

}  // namespace kestrova
