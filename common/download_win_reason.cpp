/*
 * Puts the error code of a failed WinHTTP attempt into plain words, tells whether a further
 * attempt makes sense, and converts text for the wide-character API. ErrorReason and
 * IsRetryableError each judge the code on their own, so the wording of a reason does not affect
 * the retry.
 */
#include "common/download_win_reason.h"

#include <winhttp.h>

#include "common/download_reason.h"

namespace kestrova::winhttp {

std::string ErrorReason(DWORD error, AttemptPhase phase, const DownloadLimits& limits) {
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "connection refused";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "host name not found";
        // One code covers both waits, so the phase picks the limit to quote: connectTimeout while
        // connecting, stallTimeout afterwards.
        case ERROR_WINHTTP_TIMEOUT:
            return phase == AttemptPhase::Connecting ? ConnectTimeoutReason(limits.connectTimeout)
                                                     : NoDataReason(limits.stallTimeout);
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
        case WSAECONNABORTED:
            return "connection closed before any answer";
        case WSAECONNREFUSED:
            return "connection refused";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's answer could not be read";
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return "too many redirects, or a redirect to a scheme other than http or https";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the secure connection failed";
        case ERROR_WINHTTP_INVALID_URL:
            return "not a valid address";
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return "not an http or https address";
        default:
            return "connection failed (Windows error " + std::to_string(error) + ")";
    }
}

bool IsRetryableError(DWORD error) {
    // Codes not listed here count as retryable, including those ErrorReason reports only by
    // number.
    return error != ERROR_WINHTTP_INVALID_URL && error != ERROR_WINHTTP_UNRECOGNIZED_SCHEME &&
           error != ERROR_WINHTTP_REDIRECT_FAILED;
}

std::wstring Widen(std::string_view utf8) {
    // MultiByteToWideChar treats a length of 0 as an error.
    if (utf8.empty())
        return {};
    // This call only measures, and the second fills a string of that size; with an explicit input
    // length no terminator is counted.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

}  // namespace kestrova::winhttp
