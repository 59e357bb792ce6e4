// The libcurl download backend: one easy handle per attempt, driven through a multi handle so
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
    BlockFileWriter writer;
    TransferWatch watch;
    std::int64_t maxBodyBytes;
    std::int64_t headerBytes = 0;
    bool tooLarge = false;
};

long ResponseCode(CURL* handle) {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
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

static std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.watch.Arrived(size * count);
    transfer.headerBytes += static_cast<std::int64_t>(size * count);
    return size * count;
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

bool Configure(CURL* handle, const DownloadRequest& request, curl_slist* headers,
               Transfer& transfer) {
    const DownloadLimits& limits = request.limits;
    const CURLcode results[] = {
        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent),
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers),
        // An empty proxy also keeps curl from taking one from the environment.
        curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str()),
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects)),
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
DownloadResult FailureOf(CURLcode rc, const Transfer& transfer, const DownloadRequest& request,
                         const char* curlMessage) {
    CURL* handle = transfer.handle;
    curl_off_t announced = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const std::int64_t received = transfer.writer.Received();
    long osError = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
    const bool viaProxy = !request.proxy.empty();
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
            return failed::ConnectTimedOut(request.limits);
        case CURLE_URL_MALFORMAT:
            return failed::NotAnAddress();
        case CURLE_TOO_MANY_REDIRECTS:
            return failed::TooManyRedirects();
        case CURLE_UNSUPPORTED_PROTOCOL:
            return failed::NotHttp();
        case CURLE_FILESIZE_EXCEEDED:
            return failed::TooLarge(request.limits.maxBodyBytes);
        default:
            break;
    }
    if (transfer.tooLarge)
        return failed::TooLarge(request.limits.maxBodyBytes);
    if (transfer.headerBytes == 0)
        return failed::ClosedBeforeAnswer();
    // libcurl tells a malformed chunk only in its message text.
    if (std::string_view(curlMessage).find("chunk") != std::string_view::npos)
        return failed::BrokenChunks(received);
    if (announced >= 0 || received > 0 || rc == CURLE_PARTIAL_FILE)
        return failed::CutOff(received, announced);
    // Some failures leave no message of their own (a header line over libcurl's limit).
    return failed::BrokenAnswer(*curlMessage != '\0' ? curlMessage : curl_easy_strerror(rc));
}

// The final answer's Retry-After header as it came; empty when it had none.
std::string RetryAfterHeader(CURL* handle) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return {};
    return header->value;
}

// The attempt's result once libcurl has ended the transfer; the file is kept only when whole.
DownloadResult Finish(CURLcode rc, Transfer& transfer, const DownloadRequest& request,
                      const char* curlMessage) {
    const int status = static_cast<int>(ResponseCode(transfer.handle));
    DownloadResult result{DownloadStatus::Complete, false, status, {}};
    if (rc == CURLE_OK && status >= 200 && status <= 299) {
        transfer.writer.FinishComplete();
        // A local write failure is not the site's: the caller must not take it for a bad answer.
        if (!transfer.writer.Failed())
            return result;
        result = failed::StoreFailed();
    } else {
        transfer.writer.Discard();
        if (transfer.writer.Failed() && rc == CURLE_WRITE_ERROR && !transfer.tooLarge)
            result = failed::StoreFailed();
        else if (rc == CURLE_OK) {
            result = failed::HttpStatus(status);
            result.retryAfter = RetryAfterHeader(transfer.handle);
        } else
            result = FailureOf(rc, transfer, request, curlMessage);
    }
    result.httpStatus = status;
    return result;
}

// An attempt ended before libcurl ended it (a stop, a bound): no file, and the status so far.
DownloadResult EndedEarly(DownloadResult result, Transfer& transfer) {
    transfer.writer.Discard();
    result.httpStatus = static_cast<int>(ResponseCode(transfer.handle));
    return result;
}

}  // namespace

DownloadResult DownloadToFile(const DownloadRequest& request, const std::filesystem::path& path,
                              const StopCheck& stopRequested) {
    EnsureCurlInitialised();
    EasyHandle handle(curl_easy_init());
    HeaderList headers = MakeRequestHeaders();
    Transfer transfer{handle.get(), BlockFileWriter(path), TransferWatch(request.limits),
                      request.limits.maxBodyBytes};
    char curlMessage[CURL_ERROR_SIZE] = {};
    if (!handle || !headers || !Configure(handle.get(), request, headers.get(), transfer) ||
        curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, curlMessage) != CURLE_OK) {
        transfer.writer.Discard();
        return failed::SetUpFailed();
    }
    MultiDriver driver(handle.get());
    if (!driver.Ready()) {
        transfer.writer.Discard();
        return failed::SetUpFailed();
    }
    for (;;) {
        if (stopRequested && stopRequested())
            return EndedEarly(failed::Stopped(), transfer);
        if (const std::optional<CURLcode> rc = driver.Step())
            return Finish(*rc, transfer, request, curlMessage);
        if (std::optional<DownloadResult> bound = transfer.watch.Exceeded())
            return EndedEarly(std::move(*bound), transfer);
        driver.Wait();
    }
}

}  // namespace kestrova
