// The Windows download backend, on WinHTTP in asynchronous mode: one request, no redirect
// followed (DownloadToFile follows them). This thread issues each step of the exchange and waits
// for its completion in slices of 100 ms, so a stop request and every time bound are seen
// however silent the site is.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "download/download.h"
#include "download/download_hop.h"
#include "download/download_parts.h"
#include "download/download_reason.h"
#include "download/download_win_exchange.h"
#include "download/download_win_reason.h"

namespace kestrova {
namespace {

using Clock = std::chrono::steady_clock;
using winhttp::Exchange;
using winhttp::InternetHandle;
using winhttp::StepResult;

constexpr auto kPollSlice = std::chrono::milliseconds(100);
// WinHTTP confirms a closed request at once unless a step is stuck in one of its threads; then
// the exchange is left to it rather than holding up a stop.
constexpr auto kClosingWait = std::chrono::milliseconds(300);
// WinHTTP reads the answer in pieces: the piece that ends the head brings at most this much of
// the body along (Wine reads 8 KiB at a time).
constexpr std::int64_t kBodyReadWithHead = 16 * 1024;
// A count of available bytes no receive can give: Wine's mark of a receive that failed while
// it read the head, whose error it does not pass on.
constexpr DWORD kImpossibleCount = 0x80000000u;

// The four request header lines as WinHTTP takes them: one block, CR LF between the lines.
std::wstring RequestHeaderBlock() {
    std::string block;
    for (const char* line : kRequestHeaders) {
        if (!block.empty())
            block += "\r\n";
        block += line;
    }
    return winhttp::Widen(block);
}

DownloadResult WithStatus(DownloadResult result, int httpStatus) {
    result.httpStatus = httpStatus;
    return result;
}

// What the URL names, cracked into the pieces WinHTTP takes.
struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
    bool secure = false;
};

// Nothing when the URL (checked by AddressToSend) can be cracked; otherwise why not.
std::optional<DownloadResult> CrackUrl(const std::wstring& url, Target& target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME ? failed::NotHttp()
                                                                   : failed::NotAnAddress();
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return failed::NotHttp();
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.pathAndQuery.empty())
        target.pathAndQuery = L"/";
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (target.host.empty())
        return failed::NotAnAddress();
    return std::nullopt;
}

// WinHTTP's name for an HTTP proxy given as "http://host:port": "host:port" (Wine takes only
// that form). Empty when the text names another kind of proxy.
std::optional<std::wstring> ProxyName(const std::string& proxy) {
    std::string name = proxy;
    constexpr std::string_view kScheme = "http://";
    if (name.size() >= kScheme.size() &&
        std::equal(kScheme.begin(), kScheme.end(), name.begin(),
                   [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); }))
        name.erase(0, kScheme.size());
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (name.empty() || name.find("://") != std::string::npos)
        return std::nullopt;
    return winhttp::Widen(name);
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// One request: the session, the exchange with WinHTTP's callback and the clocks.
class Hop {
  public:
    Hop(const HopRequest& request, BlockFileWriter& file, const StopCheck& stopRequested)
        : request_(request),
          limits_(request.download->limits),
          stopRequested_(stopRequested),
          file_(file),
          exchange_(std::make_unique<winhttp::Exchange>(request.attemptStart)) {}

    ~Hop() { CloseRequest(); }
    Hop(const Hop&) = delete;
    Hop& operator=(const Hop&) = delete;

    HopResult Run() {
        HopResult result{Transfer(), std::move(location_)};
        CloseRequest();
        return result;
    }

  private:
    DownloadResult Transfer() {
        Target target;
        if (std::optional<DownloadResult> wrong = CrackUrl(winhttp::Widen(request_.url), target))
            return *wrong;
        if (DownloadResult ended; !Open(target, ended))
            return ended;

        exchange_->ExpectStep();
        if (!WinHttpSendRequest(request_handle_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, exchange_->Context()))
            return FromError(GetLastError());
        if (DownloadResult ended; !Await(ended))
            return ended;

        exchange_->ExpectStep();
        if (!WinHttpReceiveResponse(request_handle_.get(), nullptr))
            return FromError(GetLastError());
        if (DownloadResult ended; !Await(ended))
            return ended;
        return ReadAnswer();
    }

    bool Open(const Target& target, DownloadResult& ended) {
        const std::string& proxyUrl = request_.download->proxy;
        const bool viaProxy = !proxyUrl.empty();
        const std::optional<std::wstring> proxy = ProxyName(proxyUrl);
        if (viaProxy && !proxy)
            return (ended = failed::NotHttpProxy(proxyUrl), false);
        session_.reset(
            WinHttpOpen(winhttp::Widen(kUserAgent).c_str(),
                        viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                        viaProxy ? proxy->c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                        WINHTTP_FLAG_ASYNC));
        if (!session_)
            return (ended = FromError(GetLastError()), false);
        // WinHTTP's own timeouts only back ours up: ours name the phase that ran out.
        const auto backstop = [](std::chrono::milliseconds limit) {
            return static_cast<int>(limit.count() + 1000);
        };
        WinHttpSetTimeouts(session_.get(), backstop(limits_.connectTimeout),
                           backstop(limits_.connectTimeout), backstop(limits_.stallTimeout),
                           backstop(limits_.stallTimeout));
        connection_.reset(WinHttpConnect(session_.get(), target.host.c_str(), target.port, 0));
        if (!connection_)
            return (ended = FromError(GetLastError()), false);
        // The target goes out as the URL spells it: it is already escaped.
        const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                            (target.secure ? WINHTTP_FLAG_SECURE : 0);
        request_handle_.reset(WinHttpOpenRequest(connection_.get(), L"GET",
                                                 target.pathAndQuery.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, nullptr, flags));
        if (!request_handle_)
            return (ended = FromError(GetLastError()), false);
        if (!exchange_->Attach(request_handle_.get()) || !Configure())
            return (ended = FromError(GetLastError()), false);
        return true;
    }

    bool Configure() {
        HINTERNET request = request_handle_.get();
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;  // DownloadToFile follows them
        DWORD disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
        // Windows refuses a larger head at once (Wine takes the option but not the bound).
        DWORD maxHead = static_cast<DWORD>(kMaxHeaderBytes);
        return WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) &&
               WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &maxHead,
                                sizeof maxHead) &&
               WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                                sizeof disabled) &&
               WinHttpAddRequestHeaders(request, RequestHeaderBlock().c_str(),
                                        static_cast<DWORD>(-1),
                                        WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    }

    // The head's checks, then the body of a 2xx answer into the file.
    DownloadResult ReadAnswer() {
        HINTERNET request = request_handle_.get();
        const std::int64_t rawHead = winhttp::RawHeaderBytes(request);
        const std::int64_t receivedWithHead = exchange_->HeadersArrived(rawHead);
        if (!winhttp::HasHttpStatusLine(request))
            return failed::NotAnHttpAnswer();
        const int status = winhttp::StatusCode(request);
        // Wine cuts a header line at 1,459 bytes and keeps the rest of the head: the bytes
        // received tell its size then.
        const std::int64_t headBytes = std::max(rawHead, receivedWithHead - kBodyReadWithHead);
        const std::string encoding = winhttp::HeaderText(request, WINHTTP_QUERY_CONTENT_ENCODING);
        if (std::optional<DownloadResult> refused = RefusedHead({status, headBytes, encoding}))
            return WithStatus(std::move(*refused), status);
        if (IsFollowedRedirect(status))
            location_ = winhttp::HeaderText(request, WINHTTP_QUERY_LOCATION);
        if (status < 200 || status > 299) {
            DownloadResult answer = failed::HttpStatus(status);
            answer.retryAfter = winhttp::RetryAfter(request);
            return answer;
        }
        chunked_ = ContainsNoCase(winhttp::HeaderText(request, WINHTTP_QUERY_TRANSFER_ENCODING),
                                  "chunked");
        return ReadBody(status);
    }

    DownloadResult ReadBody(int status) {
        const std::int64_t announced = winhttp::ContentLength(request_handle_.get());
        const std::int64_t cap = limits_.maxBodyBytes;
        if (announced > cap)
            return WithStatus(failed::TooLarge(cap), status);

        // Ask what has arrived, then read just that: a read of more than has arrived may wait
        // for the rest in this thread, where no stop can reach it.
        for (;;) {
            exchange_->ExpectStep();
            if (!WinHttpQueryDataAvailable(request_handle_.get(), nullptr))
                return BodyBroken(GetLastError(), announced, status);
            DownloadResult ended;
            const std::optional<DWORD> available = Await(ended);
            if (!available)
                return Ended(ended, announced, status);
            if (*available == 0)
                break;
            if (*available >= kImpossibleCount)
                return WithStatus(failed::CutOffInHeaders(), status);
            exchange_->ExpectStep();
            if (!WinHttpReadData(request_handle_.get(), exchange_->ReadBuffer(),
                                 std::min(*available, Exchange::kReadSize), nullptr))
                return BodyBroken(GetLastError(), announced, status);
            const std::optional<DWORD> read = Await(ended);
            if (!read)
                return Ended(ended, announced, status);
            if (*read == 0)
                break;
            if (!file_.Take(std::string_view(exchange_->ReadBuffer(), *read), cap))
                return WithStatus(failed::TooLarge(cap), status);
            if (file_.Failed())
                return WithStatus(failed::StoreFailed(), status);
        }
        if (announced >= 0 && file_.Received() < announced)
            return WithStatus(failed::CutOff(file_.Received(), announced), status);
        // WinHTTP ends a chunked body at the connection's end as if whole (Wine does): only
        // the last chunk, which it stops at, makes it whole.
        if (chunked_ && exchange_->PeerClosed())
            return WithStatus(failed::CutOff(file_.Received(), -1), status);
        return {DownloadStatus::Complete, false, status, {}};
    }

    // A step of the body that did not end well: a stop or a bound as it is, WinHTTP's error
    // with the bytes so far.
    DownloadResult Ended(DownloadResult ended, std::int64_t announced, int status) {
        if (stepError_ != 0)
            return BodyBroken(stepError_, announced, status);
        return WithStatus(std::move(ended), status);
    }

    DownloadResult BodyBroken(DWORD error, std::int64_t announced, int status) {
        if (error == ERROR_WINHTTP_TIMEOUT || error == ERROR_WINHTTP_OPERATION_CANCELLED)
            return WithStatus(FromError(error), status);
        // Windows tells a malformed chunk as an answer it cannot read.
        if (chunked_ && error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE)
            return WithStatus(failed::BrokenChunks(file_.Received()), status);
        // Whatever else ended the body early (a reset reaches us as WinHTTP's error or as the
        // socket's own), the reader's word for it is where it was cut off.
        return WithStatus(failed::CutOff(file_.Received(), announced), status);
    }

    // Waits for the step issued last: its byte count when it succeeded; nothing when it
    // failed (stepError_ holds WinHTTP's error), a bound ran out or a stop came (stepError_ is
    // 0), with `ended` saying which.
    std::optional<DWORD> Await(DownloadResult& ended) {
        stepError_ = 0;
        for (;;) {
            const std::optional<StepResult> step = exchange_->WaitForStep(kPollSlice);
            if (step && !step->succeeded) {
                stepError_ = step->error;
                ended = FromError(step->error);
                return std::nullopt;
            }
            // Checked after every step too: a site that answers each step quickly must not
            // keep a stop or a bound from being seen.
            if (stopRequested_ && stopRequested_()) {
                ended = failed::Stopped();
                return std::nullopt;
            }
            if (std::optional<DownloadResult> bound = exchange_->BoundRunOut(limits_)) {
                ended = std::move(*bound);
                return std::nullopt;
            }
            if (step)
                return step->bytes;
        }
    }

    DownloadResult FromError(DWORD error) const {
        const winhttp::ErrorContext context{exchange_->Phase(), exchange_->BytesSeen(),
                                            !request_.download->proxy.empty()};
        return winhttp::FailureOf(error, context, limits_);
    }

    // Closes the request and waits for WinHTTP's last call on it, which ends any step in
    // flight at once.
    void CloseRequest() {
        if (!request_handle_)
            return;
        request_handle_.reset();
        if (!exchange_->WaitForClosing(kClosingWait)) {
            // WinHTTP may still call back into the exchange: it must outlive this attempt.
            (void)exchange_.release();
        }
    }

    const HopRequest& request_;
    const DownloadLimits& limits_;
    const StopCheck& stopRequested_;
    BlockFileWriter& file_;
    std::unique_ptr<winhttp::Exchange> exchange_;
    InternetHandle session_;
    InternetHandle connection_;
    InternetHandle request_handle_;
    DWORD stepError_ = 0;
    bool chunked_ = false;
    std::string location_;
};

}  // namespace

HopResult RequestOnce(const HopRequest& request, BlockFileWriter& file,
                      const StopCheck& stopRequested) {
    Hop hop(request, file, stopRequested);
    return hop.Run();
}

}  // namespace kestrova
