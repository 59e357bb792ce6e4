#include "download/download_reason.h"

#include <chrono>
#include <string>

namespace kestrova {
namespace {

// "60 s", "0.3 s", "5 min": whole minutes in minutes, the rest in seconds.
std::string DurationText(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms >= 60'000 && ms % 60'000 == 0)
        return std::to_string(ms / 60'000) + " min";
    // 90,000 ms is not a whole number of minutes, so it comes out here as "90 s"; zero gives "0
    // s".
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    // Adding 1000 and dropping the first digit keeps the leading zeros of the fraction: 1,050 ms
    // gives "1050", then "050", so "1.050", trimmed below to "1.05". Without it the text would
    // read 1.50.
    std::string text = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
    // The remainder is not zero here, so a digit other than 0 ends the trimming before the point
    // is reached.
    while (text.back() == '0')
        text.pop_back();
    return text + " s";
}

// Asked once more would give the same answer.
DownloadResult Final(std::string reason) {
    return {DownloadStatus::Failed, false, 0, std::move(reason)};
}

// A failure of the connection or the transfer: a later attempt may get a whole answer.
DownloadResult Retryable(std::string reason) {
    return {DownloadStatus::Failed, true, 0, std::move(reason)};
}

// No answer came back at all: the site was not reached.
DownloadResult Unreachable(std::string reason) {
    DownloadResult result = Retryable(std::move(reason));
    result.unreachable = true;
    return result;
}

// "1,800": the decimal digits of a count with a comma every three digits.
std::string GroupedNumber(std::int64_t number) {
    // The sign is taken off first, or -100 would be grouped as "-,100".
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Works from the right, so an insertion never shifts the places still to come: 1234567 becomes
    // "1234,567", then "1,234,567". The index is signed because it starts at zero or below for
    // three digits or fewer, which then get no comma.
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), 1, ',');
    return number < 0 ? "-" + digits : digits;
}

// Statuses that a later attempt may well answer.
bool IsRetryableHttpStatus(int status) {
    switch (status) {
        case 408:
        case 429:
        case 500:
        case 502:
        case 503:
        case 504:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace failed {

DownloadResult Stopped() {
    return {DownloadStatus::Stopped, false, 0, "stopped"};
}

DownloadResult StoreFailed() {
    // A status of its own, not Failed, already ends the retry loop, whatever the flag says.
    return {DownloadStatus::StoreFailed, false, 0, "cannot store the page"};
}

DownloadResult SetUpFailed() {
    return Final("the download could not be set up");
}

DownloadResult NotAnAddress() {
    return Final("not a valid address");
}

DownloadResult NotHttp() {
    return Final("not an http or https address");
}

DownloadResult TooManyRedirects() {
    return Final("too many redirects");
}

DownloadResult TooLarge(std::int64_t maxBytes) {
    // Picks the largest unit that divides the bound exactly, so the text is never rounded:
    // 67,108,864 gives "64 MiB", 102,400 gives "100 KiB" and 1,500 stays "1,500 bytes". The lower
    // bounds keep 0, which every unit divides, in bytes.
    if (maxBytes >= (1 << 20) && maxBytes % (1 << 20) == 0)
        return Final("larger than " + GroupedNumber(maxBytes >> 20) + " MiB");
    if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        return Final("larger than " + GroupedNumber(maxBytes >> 10) + " KiB");
    return Final("larger than " + GroupedNumber(maxBytes) + " bytes");
}

DownloadResult NotAnHttpAnswer() {
    return Final("not an HTTP answer");
}

DownloadResult HeadersTooLarge(std::int64_t maxBytes) {
    // Only the wording of TooLarge is borrowed; the rest of its result is dropped.
    return Final("headers " + TooLarge(maxBytes).reason);
}

DownloadResult UnaskedEncoding() {
    return Final("compressed answer that was not asked for");
}

DownloadResult HttpStatus(int status) {
    return {DownloadStatus::Failed, IsRetryableHttpStatus(status), status,
            "HTTP " + std::to_string(status)};
}

DownloadResult HostNotFound(bool viaProxy) {
    return Unreachable(viaProxy ? "proxy host name not found" : "host name not found");
}

DownloadResult ConnectionRefused(bool viaProxy) {
    return Unreachable(viaProxy ? "connection refused (proxy)" : "connection refused");
}

DownloadResult CannotConnect(std::string_view why) {
    // The text is copied at once, so `why` may point into a buffer that is reused later, such as
    // the one strerror returns.
    return Unreachable("cannot connect: " + std::string(why));
}

DownloadResult SecureConnectionFailed() {
    return Unreachable("the secure connection failed");
}

DownloadResult ConnectTimedOut(const DownloadLimits& limits) {
    return Unreachable("timed out after " + DurationText(limits.connectTimeout) + " connecting");
}

DownloadResult ClosedBeforeAnswer() {
    return Unreachable("connection closed before any answer");
}

DownloadResult BrokenAnswer(std::string_view why) {
    return Retryable("broken answer: " + std::string(why));
}

DownloadResult CutOff(std::int64_t received, std::int64_t announced) {
    std::string reason = "cut off after " + GroupedNumber(received);
    // Zero is a real announced length and is printed; only a negative value means that none is
    // known.
    if (announced >= 0)
        reason += " of " + GroupedNumber(announced);
    return Retryable(reason + " bytes");
}

DownloadResult CutOffInHeaders() {
    return Retryable("cut off in the headers");
}

DownloadResult BrokenChunks(std::int64_t received) {
    return Retryable("broken chunked encoding after " + GroupedNumber(received) + " bytes");
}

DownloadResult NoData(const DownloadLimits& limits) {
    // Only the limits are passed in, so the result counts as unreachable however much had arrived
    // by then.
    return Unreachable("no data for " + DurationText(limits.stallTimeout));
}

DownloadResult TotalTime(const DownloadLimits& limits) {
    return Unreachable("not finished after " + DurationText(limits.totalTimeout));
}

DownloadResult LowSpeed(const DownloadLimits& limits) {
    return Unreachable("slower than " + GroupedNumber(limits.lowSpeedBytesPerSecond) +
                       " bytes/s for " + DurationText(limits.lowSpeedWindow));
}

}  // namespace failed
}  // namespace kestrova
