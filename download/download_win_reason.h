// The Windows error codes behind a failed download, mapped onto the failures both backends
// report (download/download_reason.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "download/download.h"

namespace kestrova::winhttp {

// Whether the attempt was still connecting (name lookup, TCP connect) or waiting for bytes.
enum class AttemptPhase { Connecting, Connected };

// What the attempt had got to when WinHTTP or the system reported an error.
struct ErrorContext {
    AttemptPhase phase = AttemptPhase::Connecting;
    std::int64_t bytesSeen = 0;  // of the answer, headers and body
    bool viaProxy = false;
};

// The failure for a WinHTTP or system error code.
DownloadResult FailureOf(DWORD error, const ErrorContext& context, const DownloadLimits& limits);

// UTF-8 to UTF-16, for the URL and the proxy.
std::wstring Widen(std::string_view utf8);

}  // namespace kestrova::winhttp
