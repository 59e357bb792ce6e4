#include "download/download_win_exchange.h"

#include "download/download_reason.h"

#include <cwctype>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova::winhttp {
namespace {

// Whether a redirect's target (absolute, or relative to the page) names a scheme other than
// http or https.
bool NamesOtherScheme(std::wstring_view target) {
    const std::size_t colon = target.find(L':');
    if (colon == std::wstring_view::npos || colon == 0 || !std::iswalpha(target[0]))
        return false;
    std::wstring scheme;
    for (wchar_t c : target.substr(0, colon)) {
        if (!std::iswalnum(c) && c != L'+' && c != L'-' && c != L'.')
            return false;  // a colon in a relative path, not a scheme
        scheme += static_cast<wchar_t>(std::towlower(c));
    }
    return scheme != L"http" && scheme != L"https";
}

}  // namespace

Exchange::Exchange(Clock::time_point start)
    : start_(start), connectStart_(start), lastByte_(start), windowStart_(start) {}

bool Exchange::Attach(HINTERNET request) {
    DWORD_PTR context = Context();
    if (WinHttpSetStatusCallback(request, &Exchange::OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    return WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
}

void Exchange::ExpectStep() {
    std::lock_guard lock(mutex_);
    step_.reset();
}

std::optional<StepResult> Exchange::WaitForStep(std::chrono::milliseconds slice) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, slice, [this] { return step_.has_value(); });
    return std::exchange(step_, std::nullopt);
}

bool Exchange::WaitForClosing(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return closing_; });
}

void Exchange::HeadersArrived(std::int64_t headerBytes) {
    std::lock_guard lock(mutex_);
    headersDone_ = true;
    if (bytes_ < headerBytes)
        SawBytes(headerBytes - bytes_, Clock::now());
}

std::optional<DownloadResult> Exchange::BoundRunOut(const DownloadLimits& limits) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (now - start_ >= limits.totalTimeout)
        return failed::TotalTime(limits);
    if (phase_ == AttemptPhase::Connecting) {
        if (now - connectStart_ >= limits.connectTimeout)
            return failed::ConnectTimedOut(limits);
        return std::nullopt;
    }
    if (now - lastByte_ >= limits.stallTimeout)
        return failed::NoData(limits);
    if (now - windowStart_ >= limits.lowSpeedWindow) {
        const auto windowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_);
        if ((bytes_ - windowBytes_) * 1000 < limits.lowSpeedBytesPerSecond * windowMs.count())
            return failed::LowSpeed(limits);
        windowStart_ = now;
        windowBytes_ = bytes_;
    }
    return std::nullopt;
}

bool Exchange::RedirectOffScheme() const {
    std::lock_guard lock(mutex_);
    return redirectOffScheme_;
}

int Exchange::Redirects() const {
    std::lock_guard lock(mutex_);
    return redirects_;
}

std::int64_t Exchange::BytesSeen() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

AttemptPhase Exchange::Phase() const {
    std::lock_guard lock(mutex_);
    return phase_;
}

void CALLBACK Exchange::OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                                 DWORD length) {
    if (context != 0)
        reinterpret_cast<Exchange*>(context)->Record(status, info, length);
}

// Runs on WinHTTP's threads (or inside a call on this one): records, never calls WinHTTP.
void Exchange::Record(DWORD status, LPVOID info, DWORD length) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER:
        case WINHTTP_CALLBACK_STATUS_RESOLVING_NAME:
            if (phase_ != AttemptPhase::Connecting) {
                phase_ = AttemptPhase::Connecting;  // a redirect to another server
                connectStart_ = now;
            }
            break;
        case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
            if (phase_ == AttemptPhase::Connecting) {
                phase_ = AttemptPhase::Connected;
                lastByte_ = now;
                if (bytes_ == 0)
                    windowStart_ = now;
            }
            break;
        case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
            if (!headersDone_ && info != nullptr && length >= sizeof(DWORD))
                SawBytes(*static_cast<const DWORD*>(info), now);
            lastByte_ = now;
            break;
        case WINHTTP_CALLBACK_STATUS_REDIRECT: {
            ++redirects_;
            const std::wstring_view target =
                info != nullptr ? static_cast<const wchar_t*>(info) : L"";
            redirectOffScheme_ = redirectOffScheme_ || NamesOtherScheme(target);
            break;
        }
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            step_ = StepResult{true, 0, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            step_ = StepResult{true, info != nullptr ? *static_cast<const DWORD*>(info) : 0, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            SawBytes(length, now);
            step_ = StepResult{true, length, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            step_ = StepResult{false, 0,
                               result != nullptr ? result->dwError : ERROR_WINHTTP_INTERNAL_ERROR};
            break;
        }
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            closing_ = true;
            break;
        default:
            return;
    }
    changed_.notify_all();
}

void Exchange::SawBytes(std::int64_t count, Clock::time_point now) {
    if (count > 0) {
        bytes_ += count;
        lastByte_ = now;
    }
}

namespace {

std::wstring QueryText(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

}  // namespace

int StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    return static_cast<int>(status);
}

std::int64_t ContentLength(HINTERNET request) {
    const std::wstring text = QueryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (text.empty() || text.size() > 18)
        return -1;
    std::int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return -1;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// Its value is ASCII (seconds or a date); anything else does not parse later either.
std::string RetryAfter(HINTERNET request) {
    const std::wstring text = QueryText(request, WINHTTP_QUERY_RETRY_AFTER);
    std::string value;
    for (const wchar_t c : text)
        value += c < 0x80 ? static_cast<char>(c) : '?';
    return value;
}

std::int64_t RawHeaderBytes(HINTERNET request) {
    return static_cast<std::int64_t>(QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF).size());
}

}  // namespace kestrova::winhttp
