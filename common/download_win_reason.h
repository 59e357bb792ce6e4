// Plain-words reasons for a failed download, and the Windows error codes behind them.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/download.h"

namespace kestrova::winhttp {

// Whether the attempt was still connecting (name lookup, TCP connect) or waiting for bytes.
enum class AttemptPhase { Connecting, Connected };

std::string GroupedNumber(std::int64_t value);   // 3455 -> "3,455"
std::string Seconds(std::chrono::milliseconds);  // 30000 -> "30 s", 250 -> "0.25 s"
std::string HttpStatusReason(int status);        // "HTTP 503"
// "cut off after 1,800 of 3,455 bytes"; with no announced length (-1): "cut off after 1,800 bytes"
std::string CutOffReason(std::int64_t received, std::int64_t announced);
std::string NoDataReason(std::chrono::milliseconds stall);    // "no data for 60 s"
std::string ConnectTimeoutReason(std::chrono::milliseconds);  // "timed out after 30 s connecting"
std::string TotalTimeoutReason(std::chrono::milliseconds total);  // "not finished within 300 s"
std::string LowSpeedReason(std::int64_t bytesPerSecond, std::chrono::milliseconds window);
std::string SizeCapReason(std::int64_t maxBytes);  // "larger than 67,108,864 bytes"

// The reason for a WinHTTP or system error code met in `phase`.
std::string ErrorReason(DWORD error, AttemptPhase phase, const DownloadLimits& limits);
// Every failure to get an answer may pass on a later attempt, but a URL WinHTTP cannot take.
bool IsRetryableError(DWORD error);

// UTF-8 to UTF-16, for the URL and the proxy.
std::wstring Widen(std::string_view utf8);

}  // namespace kestrova::winhttp
