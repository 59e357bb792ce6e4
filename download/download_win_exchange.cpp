/*
 * Carries the results of asynchronous WinHTTP calls from its status callback to the thread that
 * drives a request. OnStatus finds the object through the context value, and Record files the
 * notification under the mutex. The driving thread calls ExpectStep, issues one WinHTTP call, then
 * alternates WaitForStep with BoundRunOut until a result or a bound ends the wait. The object must
 * stay alive until WaitForClosing returns true. The free functions read the received headers.
 */
#include "download/download_win_exchange.h"

#include "download/download_reason.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrova::winhttp {

// Members are initialised in the order the header declares them, so connectStart_ must stay
// declared ahead of lastByte_ and windowStart_, which copy it.
Exchange::Exchange(Clock::time_point attemptStart)
    : start_(attemptStart),
      connectStart_(Clock::now()),
      lastByte_(connectStart_),
      windowStart_(connectStart_) {}

// The context is set on the handle itself, so a request closed before it was sent still reports
// its closing here. Without it OnStatus would drop that call and WaitForClosing would run to its
// bound.
bool Exchange::Attach(HINTERNET request) {
    DWORD_PTR context = Context();
    if (WinHttpSetStatusCallback(request, &Exchange::OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        return false;
    return WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
}

// Must come before the WinHTTP call: the completion may arrive before that call returns, and
// clearing the slot afterwards would lose it.
void Exchange::ExpectStep() {
    std::lock_guard lock(mutex_);
    step_.reset();
}

std::optional<StepResult> Exchange::WaitForStep(std::chrono::milliseconds slice) {
    std::unique_lock lock(mutex_);
    // The predicate catches a result recorded before the wait began and ignores wakeups meant for
    // other changes.
    changed_.wait_for(lock, slice, [this] { return step_.has_value(); });
    // Taking the result empties the slot, so a step is reported once; nothing is returned when the
    // slice passes first.
    return std::exchange(step_, std::nullopt);
}

bool Exchange::WaitForClosing(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return closing_; });
}

std::int64_t Exchange::HeadersArrived(std::int64_t headerBytes) {
    std::lock_guard lock(mutex_);
    // From here READ_COMPLETE counts the body, so Record stops adding up raw receives, which would
    // count the same bytes again.
    headersDone_ = true;
    const std::int64_t received = bytes_;
    // Tops the count up to the head's size: with 300 header bytes and none counted, 300 are added
    // and 0 is returned; with 8192 already counted, nothing is added.
    if (bytes_ < headerBytes)
        SawBytes(headerBytes - bytes_, Clock::now());
    return received;
}

std::optional<DownloadResult> Exchange::BoundRunOut(const DownloadLimits& limits) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (now - start_ >= limits.totalTimeout)
        return failed::TotalTime(limits);
    // While connecting, only the total and connect bounds apply, since no bytes can be expected
    // yet.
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
        // Multiplying both sides avoids a rounding division. With a limit of 1000 bytes per second
        // over 10,000 ms, 9,000 new bytes give 9,000,000 against 10,000,000 and fail.
        if ((bytes_ - windowBytes_) * 1000 < limits.lowSpeedBytesPerSecond * windowMs.count())
            return failed::LowSpeed(limits);
        // A window that passes starts a new one, so an early burst cannot make up for a later
        // crawl.
        windowStart_ = now;
        windowBytes_ = bytes_;
    }
    return std::nullopt;
}

bool Exchange::PeerClosed() const {
    std::lock_guard lock(mutex_);
    return peerClosed_;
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
        case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
            if (phase_ == AttemptPhase::Connecting) {
                phase_ = AttemptPhase::Connected;
                lastByte_ = now;
                // Opens the speed window at the connection, so time spent connecting is not held
                // against the site.
                if (bytes_ == 0)
                    windowStart_ = now;
            }
            break;
        case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED: {
            // The count of one receive: 0 when it found the connection's end, and all ones
            // (Wine) when it failed, which the step's error then tells.
            if (info == nullptr || length < sizeof(DWORD))
                return;
            const DWORD received = *static_cast<const DWORD*>(info);
            if (received == 0)
                peerClosed_ = true;
            else if (received != static_cast<DWORD>(-1) && !headersDone_)
                SawBytes(received, now);
            // Even after the head, a receive resets the stall clock, though its bytes are no
            // longer counted here.
            if (received != static_cast<DWORD>(-1))
                lastByte_ = now;
            break;
        }
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            step_ = StepResult{true, 0, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            // Available bytes are not counted yet; the read that fetches them does that.
            step_ = StepResult{true, info != nullptr ? *static_cast<const DWORD*>(info) : 0, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            // For a finished read the count comes in length, not behind info.
            SawBytes(length, now);
            step_ = StepResult{true, length, 0};
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            // A missing result still fills the slot as a failure, so the waiting thread learns
            // that the step ended.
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
    // Notified with the mutex held, so a waiter cannot return and free the object before this call
    // is done.
    changed_.notify_all();
}

// The caller holds mutex_, which is not recursive, so this must not lock it.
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
    // The sizing call is meant to fail this way; another error, such as an absent header, gives
    // empty text.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    // The second call reports bytes without the terminator: "chunked" comes back as 14 bytes,
    // hence 7 characters.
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
    // Eighteen digits always fit in 64 signed bits, while nineteen may overflow; longer values
    // count as not announced.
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

std::string HeaderText(HINTERNET request, DWORD what) {
    std::string text;
    // A plain cast could turn a wide character into a different ASCII one, as 0x0141 into 'A'.
    for (const wchar_t c : QueryText(request, what))
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

bool HasHttpStatusLine(HINTERNET request) {
    // Read as text so that length and digits can be checked: "200" passes, while "2x0" or an
    // absent value does not.
    const std::string version = HeaderText(request, WINHTTP_QUERY_VERSION);
    const std::string status = HeaderText(request, WINHTTP_QUERY_STATUS_CODE);
    return version.starts_with("HTTP/1.") && status.size() == 3 &&
           std::all_of(status.begin(), status.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace kestrova::winhttp
