// Why a download failed, in the plain words both download backends report.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrova {

// "1,800": the decimal digits of a count with a comma every three digits.
std::string GroupedNumber(std::int64_t number);

// "cut off after 1,800 of 3,455 bytes"; "cut off after 1,800 bytes" when `announced` < 0.
std::string CutOffReason(std::int64_t received, std::int64_t announced);
// "HTTP 503".
std::string HttpStatusReason(int status);
// "no data for 60 s".
std::string NoDataReason(std::chrono::milliseconds quiet);
// "timed out after 30 s connecting".
std::string ConnectTimeoutReason(std::chrono::milliseconds limit);
// "not finished after 5 min".
std::string TotalTimeReason(std::chrono::milliseconds limit);
// "slower than 100 bytes/s for 60 s".
std::string LowSpeedReason(std::int64_t bytesPerSecond, std::chrono::milliseconds window);
// "larger than 64 MiB".
std::string TooLargeReason(std::int64_t maxBytes);

// Statuses that a later attempt may well answer: 408, 429, 500, 502, 503, 504.
bool IsRetryableHttpStatus(int status);

}  // namespace kestrova
