/*
 * Turns a WinHTTP or socket error code into the failure to report, and converts UTF-8 text to the
 * UTF-16 WinHTTP takes. FailureOf goes by the code first and, where one code covers several
 * situations, by the phase, the bytes seen or the use of a proxy. It keeps no state, so the
 * context must describe the attempt as it stood at the error.
 */
#include "download/download_win_reason.h"

#include <winhttp.h>

#include "download/download_parts.h"
#include "download/download_reason.h"

namespace kestrova::winhttp {

DownloadResult FailureOf(DWORD error, const ErrorContext& context, const DownloadLimits& limits) {
    switch (error) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case WSAECONNREFUSED:
            return failed::ConnectionRefused(context.viaProxy);
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return failed::HostNotFound(context.viaProxy);
        case ERROR_WINHTTP_TIMEOUT:
            // One code covers both waits, so the phase decides which limit the failure names.
            return context.phase == AttemptPhase::Connecting ? failed::ConnectTimedOut(limits)
                                                             : failed::NoData(limits);
        // Errors in the body are told by the backend itself: these end the head.
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
        case WSAECONNABORTED:
            // With 0 bytes seen no answer had begun; with 120, the head had started and was cut
            // off.
            return context.bytesSeen == 0 ? failed::ClosedBeforeAnswer()
                                          : failed::CutOffInHeaders();
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            // WinHTTP calls a connection closed before any byte an answer it cannot read.
            return context.bytesSeen == 0 ? failed::ClosedBeforeAnswer()
                                          : failed::NotAnHttpAnswer();
        case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
            return failed::HeadersTooLarge(kMaxHeaderBytes);
        case ERROR_WINHTTP_SECURE_FAILURE:
            return failed::SecureConnectionFailed();
        case ERROR_WINHTTP_INVALID_URL:
            return failed::NotAnAddress();
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return failed::NotHttp();
        default: {
            // The number goes into the text so that codes without a case of their own can still be
            // told apart.
            const std::string code = "Windows error " + std::to_string(error);
            return context.phase == AttemptPhase::Connecting ? failed::CannotConnect(code)
                                                             : failed::BrokenAnswer(code);
        }
    }
}

std::wstring Widen(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of 0, so empty text returns early.
    if (utf8.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The explicit input length means no terminator is counted, so the string is exactly as long
    // as the text.
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

}  // namespace kestrova::winhttp
