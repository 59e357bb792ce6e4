/*
 * Puts limits and counts into short failure phrases and tells which HTTP statuses merit another
 * attempt. Phrases with byte counts or times go through two shared formatters, so equal values
 * read alike in each.
 */
#include "common/download_reason.h"

#include <string>

namespace kestrova {
namespace {

// "60 s", "0.3 s", "5 min": whole minutes in minutes, the rest in seconds.
std::string DurationText(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    // 90,000 ms is no whole number of minutes, so it reads "90 s".
    if (ms >= 60'000 && ms % 60'000 == 0)
        return std::to_string(ms / 60'000) + " min";
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    // Adding 1000 keeps the fraction's leading zeros: 1050 ms gives "1." and "1050" less its first
    // digit, so "1.050", trimmed to "1.05".
    std::string text = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
    while (text.back() == '0')
        text.pop_back();
    return text + " s";
}

}  // namespace

std::string GroupedNumber(std::int64_t number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Going from the right, an insertion leaves the positions still to come unmoved: 1234567 gets
    // commas at 4, then 1. Stopping before 0 keeps 100 from becoming ",100".
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), 1, ',');
    return number < 0 ? "-" + digits : digits;
}

std::string CutOffReason(std::int64_t received, std::int64_t announced) {
    std::string reason = "cut off after " + GroupedNumber(received);
    if (announced >= 0)
        reason += " of " + GroupedNumber(announced);
    return reason + " bytes";
}

std::string HttpStatusReason(int status) {
    return "HTTP " + std::to_string(status);
}

std::string NoDataReason(std::chrono::milliseconds quiet) {
    return "no data for " + DurationText(quiet);
}

std::string ConnectTimeoutReason(std::chrono::milliseconds limit) {
    return "timed out after " + DurationText(limit) + " connecting";
}

std::string TotalTimeReason(std::chrono::milliseconds limit) {
    return "not finished after " + DurationText(limit);
}

std::string LowSpeedReason(std::int64_t bytesPerSecond, std::chrono::milliseconds window) {
    return "slower than " + GroupedNumber(bytesPerSecond) + " bytes/s for " + DurationText(window);
}

std::string TooLargeReason(std::int64_t maxBytes) {
    // Only exact multiples take the larger unit, so no limit is rounded: 1,572,864 bytes reads
    // "1,536 KiB".
    if (maxBytes >= (1 << 20) && maxBytes % (1 << 20) == 0)
        return "larger than " + GroupedNumber(maxBytes >> 20) + " MiB";
    if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        return "larger than " + GroupedNumber(maxBytes >> 10) + " KiB";
    return "larger than " + GroupedNumber(maxBytes) + " bytes";
}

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

}  // namespace kestrova
