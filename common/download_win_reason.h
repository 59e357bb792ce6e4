// The Windows error codes behind a failed download, in the plain words both backends use
// (common/download_reason.h).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/download.h"

namespace kestrova::winhttp {

// Whether the attempt was still connecting (name lookup, TCP connect) or waiting for bytes.
enum class AttemptPhase { Connecting, Connected };

// The reason for a WinHTTP or system error code met in `phase`.
std::string ErrorReason(DWORD error, AttemptPhase phase, const DownloadLimits& limits);
// A failure to get an answer may pass on a later attempt; an address WinHTTP cannot take, a
// redirect loop or a redirect to another scheme would fail the same way again.
bool IsRetryableError(DWORD error);

// UTF-8 to UTF-16, for the URL and the proxy.
std::wstring Widen(std::string_view utf8);

}  // namespace kestrova::winhttp
