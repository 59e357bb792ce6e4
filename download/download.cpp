// The download on libcurl, the same on every platform: the address is checked before anything is
// sent, redirects are followed one request at a time so that each target is checked the same
// way, and the file is kept only for a whole page.
#include "download/download.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "download/curl_handles.h"
#include "download/download_address.h"
#include "download/download_parts.h"
#include "download/download_reason.h"

namespace kestrova {
namespace {

using Clock = std::chrono::steady_clock;

// Windows sockets tell a refused connection with a code of their own (WSAECONNREFUSED); no
// POSIX errno has this value.
constexpr long kWindowsConnectionRefused = 10061;
// Longer waits are cut to the retries' bound anyway; this keeps the arithmetic in range.
constexpr std::chrono::seconds kLongestRetryAfter{1'000'000'000};

// What the transfer callbacks share.
struct Transfer {
    CURL* handle;
    BlockFileWriter& writer;
    TransferWatch watch;
    std::int64_t maxBodyBytes;
    std::int64_t answerBytes = 0;  // every byte of the answer's heads so far
    std::int64_t headBytes = 0;    // the current head's: its status line and header lines
    bool headEnded = false;        // a head past the interim ones is complete
    std::string contentEncoding{};
    std::optional<DownloadResult> refused{};  // why the transfer was ended at the head
    bool tooLarge = false;
};

int ResponseCode(CURL* handle) {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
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

// Takes one header line of the answer (libcurl hands them over whole, the status line too);
// false ends the transfer: a head over the bound, or one that cannot be taken.
bool TakeHeaderLine(Transfer& transfer, std::string_view line) {
    if (line.starts_with("HTTP/")) {  // a new head: an interim answer may come first
        transfer.headBytes = 0;
        transfer.contentEncoding.clear();
    }
    transfer.headBytes += static_cast<std::int64_t>(line.size());
    if (transfer.headBytes > kMaxHeaderBytes) {
        transfer.refused = failed::HeadersTooLarge(kMaxHeaderBytes);
        return false;
    }
    if (line == "\r\n" || line == "\n") {
        const int code = ResponseCode(transfer.handle);
        if (code < 200)
            return true;  // an interim answer ("100 Continue"): the real one follows
        transfer.headEnded = true;
        transfer.refused = RefusedHead({code, transfer.headBytes, transfer.contentEncoding});
        return !transfer.refused;
    }
    if (const auto encoding = HeaderValue(line, "Content-Encoding"))
        transfer.contentEncoding = *encoding;
    return true;
}

// The transfer callbacks, kept together: body bytes and header bytes.
extern "C" {
static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    transfer.watch.Arrived(n);
    const int code = ResponseCode(transfer.handle);
    if (code < 200 || code > 299)
        return n;  // an error page or a redirect is never stored: it is not the site's page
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

bool Configure(CURL* handle, const std::string& url, const DownloadRequest& request,
               curl_slist* headers, Transfer& transfer) {
    const DownloadLimits& limits = request.limits;
    const CURLcode results[] = {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent),
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers),
        // The proxy of the request, or none; the environment plays no part: an empty proxy
        // keeps curl from taking one from it, an empty no-proxy list from bypassing ours.
        curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str()),
        curl_easy_setopt(handle, CURLOPT_NOPROXY, ""),
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"),
        // DownloadToFile follows redirects itself, checking each target as it checks the first.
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

// libcurl's error codes in the download's own words.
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
            if (osError == ECONNREFUSED || osError == kWindowsConnectionRefused)
                return failed::ConnectionRefused(viaProxy);
            return failed::CannotConnect(
                osError != 0 ? std::system_category().message(static_cast<int>(osError))
                             : std::string(curlMessage));
        case CURLE_OPERATION_TIMEDOUT:
            return failed::ConnectTimedOut(request.limits);
        case CURLE_URL_MALFORMAT:
            return failed::NotAnAddress();
        case CURLE_UNSUPPORTED_PROTOCOL:
            // With no status line at all it is the answer that is not HTTP (HTTP/0.9 or noise).
            return ResponseCode(handle) == 0 ? failed::NotAnHttpAnswer() : failed::NotHttp();
        case CURLE_WEIRD_SERVER_REPLY:
            return failed::NotAnHttpAnswer();
        case CURLE_FILESIZE_EXCEEDED:
            return failed::TooLarge(request.limits.maxBodyBytes);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return failed::SecureConnectionFailed();
        default:
            break;
    }
    if (transfer.tooLarge)
        return failed::TooLarge(request.limits.maxBodyBytes);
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

// The wait the answer's Retry-After header asks for, as libcurl read it (a number of seconds or
// an HTTP date); nothing when the answer has no such header or libcurl could not read it.
std::optional<std::chrono::seconds> RetryAfterWait(CURL* handle) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return std::nullopt;
    curl_off_t seconds = 0;
    curl_easy_getinfo(handle, CURLINFO_RETRY_AFTER, &seconds);
    if (seconds < 0)
        return std::chrono::seconds(0);  // a date already past
    if (seconds > 0)
        return std::min(std::chrono::seconds(seconds), kLongestRetryAfter);
    // libcurl gives 0 alike for "0", for a number too large for it and for what it cannot read.
    const std::string_view value = header->value;
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return value.find_first_not_of('0') == std::string_view::npos ? std::chrono::seconds(0)
                                                                  : kLongestRetryAfter;
}

DownloadResult WithStatus(DownloadResult result, int status) {
    result.httpStatus = status;
    return result;
}

// One request's result: a redirect to follow is a Failed result with its 3xx status and the
// target libcurl resolved from its Location (not yet checked).
struct HopResult {
    DownloadResult result;
    std::string redirectTo{};
};

// The request's result once libcurl has ended the transfer.
HopResult Finish(CURLcode rc, Transfer& transfer, const DownloadRequest& request,
                 const char* curlMessage) {
    const int status = ResponseCode(transfer.handle);
    if (transfer.refused)
        return {WithStatus(*transfer.refused, status)};
    if (rc == CURLE_OK && status >= 200 && status <= 299)
        return {{DownloadStatus::Complete, false, status, {}}};
    if (transfer.writer.Failed() && rc == CURLE_WRITE_ERROR && !transfer.tooLarge)
        return {WithStatus(failed::StoreFailed(), status)};
    if (rc != CURLE_OK)
        return {WithStatus(FailureOf(rc, transfer, request, curlMessage), status)};
    char* target = nullptr;
    curl_easy_getinfo(transfer.handle, CURLINFO_REDIRECT_URL, &target);
    if (IsFollowedRedirect(status) && target != nullptr)
        return {failed::HttpStatus(status), target};
    DownloadResult answer = failed::HttpStatus(status);
    answer.retryAfter = RetryAfterWait(transfer.handle);
    return {std::move(answer)};
}

// Makes one request for `url`. Only the body of a 2xx answer goes to `file`, which the caller
// finishes or discards. A stop and every time bound end the request within 100 ms.
HopResult RequestOnce(const std::string& url, const DownloadRequest& request, BlockFileWriter& file,
                      Clock::time_point attemptStart, const StopCheck& stopRequested) {
    EasyHandle handle = NewEasyHandle();
    HeaderList headers = MakeRequestHeaders();
    Transfer transfer{handle.get(), file, TransferWatch(request.limits, attemptStart),
                      request.limits.maxBodyBytes};
    char curlMessage[CURL_ERROR_SIZE] = {};
    if (!handle || !headers || !Configure(handle.get(), url, request, headers.get(), transfer) ||
        curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, curlMessage) != CURLE_OK)
        return {failed::SetUpFailed()};
    MultiDriver driver(handle.get());
    if (!driver.Ready())
        return {failed::SetUpFailed()};
    for (;;) {
        // Ended early (a stop, a bound): the status so far.
        const auto endedEarly = [&](DownloadResult result) {
            return HopResult{WithStatus(std::move(result), ResponseCode(handle.get()))};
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

// A whole page keeps its file unless the disk refused it; anything else leaves no file.
DownloadResult Kept(DownloadResult result, BlockFileWriter& file) {
    if (result.status == DownloadStatus::Complete) {
        file.FinishComplete();
        // A local write failure is not the site's: the caller must not take it for a bad answer.
        if (!file.Failed())
            return result;
        result = WithStatus(failed::StoreFailed(), result.httpStatus);
    }
    file.Discard();
    return result;
}

}  // namespace

DownloadResult DownloadToFile(const DownloadRequest& request, const std::filesystem::path& path,
                              const StopCheck& stopRequested) {
    BlockFileWriter file(path);
    const Clock::time_point attemptStart = Clock::now();
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
        std::variant<std::string, DownloadResult> address = AddressToSend(url);
        if (DownloadResult* refused = std::get_if<DownloadResult>(&address))
            return Kept(std::move(*refused), file);
        HopResult answer =
            RequestOnce(std::get<std::string>(address), request, file, attemptStart, stopRequested);
        if (answer.redirectTo.empty())
            return Kept(std::move(answer.result), file);
        if (redirects >= request.limits.maxRedirects)
            return Kept(WithStatus(failed::TooManyRedirects(), answer.result.httpStatus), file);
        url = std::move(answer.redirectTo);
    }
}

}  // namespace kestrova
