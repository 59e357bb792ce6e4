// The Windows download backend, on WinHTTP in asynchronous mode: this thread issues each step
// of the exchange and waits for its completion in slices of 100 ms, so a stop request and every
// time bound are seen however silent the site is.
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

#include "common/download.h"
#include "common/download_parts.h"
#include "common/download_reason.h"
#include "common/download_win_exchange.h"
#include "common/download_win_reason.h"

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
constexpr char kStoreFailed[] = "cannot store the page";
constexpr char kNotAnAddress[] = "not a valid address";
constexpr char kNotHttp[] = "not an http or https address";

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

DownloadResult Failure(std::string reason, bool retryable = true, int httpStatus = 0) {
    return {DownloadStatus::Failed, retryable, httpStatus, std::move(reason)};
}

// What the URL names, cracked into the pieces WinHTTP takes.
struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
    bool secure = false;
};

// Nothing when the URL is one to fetch; otherwise why not.
const char* CrackUrl(const std::wstring& url, Target& target) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME ? kNotHttp : kNotAnAddress;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return kNotHttp;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.pathAndQuery.empty())
        target.pathAndQuery = L"/";
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return target.host.empty() ? kNotAnAddress : nullptr;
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

// One attempt: the session, the exchange with WinHTTP's callback, the clocks and the file.
class Attempt {
  public:
    Attempt(const DownloadRequest& request, const std::filesystem::path& path,
            const StopCheck& stopRequested)
        : request_(request), stopRequested_(stopRequested), file_(path) {}

    ~Attempt() { CloseRequest(); }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    DownloadResult Run() {
        DownloadResult result = Transfer();
        CloseRequest();
        if (result.status == DownloadStatus::Complete) {
            file_.FinishComplete();
            // A local write failure is not the site's: the caller must not take it for a bad
            // answer.
            if (file_.Failed())
                result = {DownloadStatus::StoreFailed, false, result.httpStatus, kStoreFailed};
        }
        if (result.status != DownloadStatus::Complete)
            file_.Discard();
        return result;
    }

  private:
    DownloadResult Transfer() {
        Target target;
        if (const char* wrong = CrackUrl(winhttp::Widen(request_.url), target))
            return Failure(wrong, false);
        if (DownloadResult failed; !Open(target, failed))
            return failed;

        exchange_->ExpectStep();
        if (!WinHttpSendRequest(request_handle_.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, exchange_->Context()))
            return FromError(GetLastError());
        if (DownloadResult failed; !Await(failed))
            return failed;

        exchange_->ExpectStep();
        if (!WinHttpReceiveResponse(request_handle_.get(), nullptr))
            return FromError(GetLastError());
        if (DownloadResult failed; !Await(failed))
            return failed;
        exchange_->HeadersArrived(winhttp::RawHeaderBytes(request_handle_.get()));
        return ReadAnswer();
    }

    bool Open(const Target& target, DownloadResult& failed) {
        const bool viaProxy = !request_.proxy.empty();
        const std::optional<std::wstring> proxy = ProxyName(request_.proxy);
        if (viaProxy && !proxy)
            return (failed = Failure("not an http proxy: " + request_.proxy, false), false);
        session_.reset(
            WinHttpOpen(winhttp::Widen(kUserAgent).c_str(),
                        viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                        viaProxy ? proxy->c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                        WINHTTP_FLAG_ASYNC));
        if (!session_)
            return (failed = FromError(GetLastError()), false);
        // WinHTTP's own timeouts only back ours up: ours name the phase that ran out.
        const auto backstop = [](std::chrono::milliseconds limit) {
            return static_cast<int>(limit.count() + 1000);
        };
        const DownloadLimits& limits = request_.limits;
        WinHttpSetTimeouts(session_.get(), backstop(limits.connectTimeout),
                           backstop(limits.connectTimeout), backstop(limits.stallTimeout),
                           backstop(limits.stallTimeout));
        connection_.reset(WinHttpConnect(session_.get(), target.host.c_str(), target.port, 0));
        if (!connection_)
            return (failed = FromError(GetLastError()), false);
        // The target goes out as the URL spells it: it is already escaped.
        const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                            (target.secure ? WINHTTP_FLAG_SECURE : 0);
        request_handle_.reset(WinHttpOpenRequest(connection_.get(), L"GET",
                                                 target.pathAndQuery.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, nullptr, flags));
        if (!request_handle_)
            return (failed = FromError(GetLastError()), false);
        if (!exchange_->Attach(request_handle_.get()) || !Configure())
            return (failed = FromError(GetLastError()), false);
        return true;
    }

    bool Configure() {
        HINTERNET request = request_handle_.get();
        DWORD redirects = static_cast<DWORD>(request_.limits.maxRedirects);
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;  // http and https both ways
        DWORD disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
        return WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                                sizeof redirects) &&
               WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) &&
               WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                                sizeof disabled) &&
               WinHttpAddRequestHeaders(request, RequestHeaderBlock().c_str(),
                                        static_cast<DWORD>(-1),
                                        WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    }

    DownloadResult ReadAnswer() {
        const int status = winhttp::StatusCode(request_handle_.get());
        if (status < 200 || status > 299)
            return Failure(HttpStatusReason(status), IsRetryableHttpStatus(status), status);
        const std::int64_t announced = winhttp::ContentLength(request_handle_.get());
        const std::int64_t cap = request_.limits.maxBodyBytes;
        if (announced > cap)
            return Failure(TooLargeReason(cap), false, status);

        // Ask what has arrived, then read just that: a read of more than has arrived may wait
        // for the rest in this thread, where no stop can reach it.
        for (;;) {
            exchange_->ExpectStep();
            if (!WinHttpQueryDataAvailable(request_handle_.get(), nullptr))
                return BodyBroken(GetLastError(), announced, status);
            DownloadResult failed;
            const std::optional<DWORD> available = Await(failed);
            if (!available)
                return Ended(failed, announced, status);
            if (*available == 0)
                break;
            exchange_->ExpectStep();
            if (!WinHttpReadData(request_handle_.get(), exchange_->ReadBuffer(),
                                 std::min(*available, Exchange::kReadSize), nullptr))
                return BodyBroken(GetLastError(), announced, status);
            const std::optional<DWORD> read = Await(failed);
            if (!read)
                return Ended(failed, announced, status);
            if (*read == 0)
                break;
            if (!file_.Take(std::string_view(exchange_->ReadBuffer(), *read), cap))
                return Failure(TooLargeReason(cap), false, status);
            if (file_.Failed())
                return {DownloadStatus::StoreFailed, false, status, kStoreFailed};
        }
        if (announced >= 0 && file_.Received() < announced)
            return Failure(CutOffReason(file_.Received(), announced), true, status);
        return {DownloadStatus::Complete, false, status, {}};
    }

    // A step of the body that did not end well: a stop or a bound as it is, WinHTTP's error
    // with the bytes so far.
    DownloadResult Ended(DownloadResult failed, std::int64_t announced, int status) {
        if (stepError_ != 0)
            return BodyBroken(stepError_, announced, status);
        failed.httpStatus = status;
        return failed;
    }

    DownloadResult BodyBroken(DWORD error, std::int64_t announced, int status) {
        DownloadResult result = FromError(error);
        result.httpStatus = status;
        // Whatever ended the body early (a reset reaches us as WinHTTP's error or as the
        // socket's own), the reader's word for it is where it was cut off.
        if (error != ERROR_WINHTTP_TIMEOUT && error != ERROR_WINHTTP_OPERATION_CANCELLED)
            result.reason = CutOffReason(file_.Received(), announced);
        return result;
    }

    // Waits for the step issued last: its byte count when it succeeded; nothing when it
    // failed (stepError_ holds WinHTTP's error), a bound ran out or a stop came (stepError_ is
    // 0), with `failed` saying which.
    std::optional<DWORD> Await(DownloadResult& failed) {
        stepError_ = 0;
        for (;;) {
            const std::optional<StepResult> step = exchange_->WaitForStep(kPollSlice);
            // WinHTTP itself may follow (or misread) a redirect to another scheme.
            if (exchange_->RedirectOffScheme()) {
                failed = Failure(kNotHttp, false);
                return std::nullopt;
            }
            if (step && !step->succeeded) {
                stepError_ = step->error;
                failed = FromError(step->error);
                return std::nullopt;
            }
            // Checked after every step too: a site that answers each step quickly must not
            // keep a stop or a bound from being seen.
            if (stopRequested_ && stopRequested_()) {
                failed = {DownloadStatus::Stopped, false, 0, "stopped"};
                return std::nullopt;
            }
            if (std::optional<std::string> bound = exchange_->BoundRunOut(request_.limits)) {
                failed = Failure(std::move(*bound));
                return std::nullopt;
            }
            if (step)
                return step->bytes;
        }
    }

    DownloadResult FromError(DWORD error) const {
        // WinHTTP calls a connection closed before any byte an answer it cannot read.
        if (error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE && exchange_->BytesSeen() == 0)
            return Failure("connection closed before any answer");
        // One error for both refused redirects: the count followed tells which it was.
        if (error == ERROR_WINHTTP_REDIRECT_FAILED)
            return Failure(exchange_->Redirects() >= request_.limits.maxRedirects
                               ? "too many redirects"
                               : kNotHttp,
                           false);
        return Failure(winhttp::ErrorReason(error, exchange_->Phase(), request_.limits),
                       winhttp::IsRetryableError(error));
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

    const DownloadRequest& request_;
    const StopCheck& stopRequested_;
    BlockFileWriter file_;
    std::unique_ptr<winhttp::Exchange> exchange_ =
        std::make_unique<winhttp::Exchange>(Clock::now());
    InternetHandle session_;
    InternetHandle connection_;
    InternetHandle request_handle_;
    DWORD stepError_ = 0;
};

}  // namespace

DownloadResult DownloadToFile(const DownloadRequest& request, const std::filesystem::path& path,
                              const StopCheck& stopRequested) {
    Attempt attempt(request, path, stopRequested);
    return attempt.Run();
}

}  // namespace kestrova
