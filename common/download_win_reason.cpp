#include "common/download_win_reason.h"

#include <winhttp.h>

#include <cstdio>
#include <system_error>

namespace kestrova::winhttp {

std::string GroupedNumber(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000.0);
    return text;
}

std::string HttpStatusReason(int status) {
    return "HTTP " + std::to_string(status);
}

std::string CutOffReason(std::int64_t received, std::int64_t announced) {
    if (announced < 0)
        return "cut off after " + GroupedNumber(received) + " bytes";
    return "cut off after " + GroupedNumber(received) + " of " + GroupedNumber(announced) +
           " bytes";
}

std::string NoDataReason(std::chrono::milliseconds stall) {
    return "no data for " + Seconds(stall);
}

std::string ConnectTimeoutReason(std::chrono::milliseconds connect) {
    return "timed out after " + Seconds(connect) + " connecting";
}

std::string TotalTimeoutReason(std::chrono::milliseconds total) {
    return "not finished within " + Seconds(total);
}

std::string LowSpeedReason(std::int64_t bytesPerSecond, std::chrono::milliseconds window) {
    return "slower than " + GroupedNumber(bytesPerSecond) + " bytes/s for " + Seconds(window);
}

std::string SizeCapReason(std::int64_t maxBytes) {
    return "larger than " + GroupedNumber(maxBytes) + " bytes";
}

std::string ErrorReason(DWORD error, AttemptPhase phase, const DownloadLimits& limits) {
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "connection refused";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "host name not found";
        case ERROR_WINHTTP_TIMEOUT:
            return phase == AttemptPhase::Connecting ? ConnectTimeoutReason(limits.connectTimeout)
                                                     : NoDataReason(limits.stallTimeout);
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "connection reset";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's answer could not be read";
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return "too many redirects, or a redirect to a scheme other than http or https";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the secure connection failed";
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return "not an http or https URL";
        default:
            return "connection failed (Windows error " + std::to_string(error) + ")";
    }
}

bool IsRetryableError(DWORD error) {
    return error != ERROR_WINHTTP_INVALID_URL && error != ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
}

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

}  // namespace kestrova::winhttp
