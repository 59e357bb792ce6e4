// Every way a download attempt can end short of a whole page: the plain words the user reads
// and whether another attempt may mend it; the download maps libcurl's error codes onto these.
// The HTTP status is left at 0: the download fills in the one that arrived.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "download/download.h"

namespace kestrova {

namespace failed {

// The stop check asked to end the attempt: "stopped".
DownloadResult Stopped();
// The body could not be written to the local file: "cannot store the page".
DownloadResult StoreFailed();
// The library could not be given the request: "the download could not be set up".
DownloadResult SetUpFailed();

// Asked once: another attempt would get the same answer.
DownloadResult NotAnAddress();                   // "not a valid address"
DownloadResult NotHttp();                        // "not an http or https address"
DownloadResult TooManyRedirects();               // "too many redirects"
DownloadResult TooLarge(std::int64_t maxBytes);  // "larger than 64 MiB"
// The answer has no status line, or one that is not HTTP's: "not an HTTP answer".
DownloadResult NotAnHttpAnswer();
// The status line and header lines together: "headers larger than 100 KiB".
DownloadResult HeadersTooLarge(std::int64_t maxBytes);
// A body sent compressed although the request never offers to take one:
// "compressed answer that was not asked for".
DownloadResult UnaskedEncoding();
// "HTTP 503", with the status; retryable for 408, 429, 500, 502, 503 and 504, which a later
// attempt may well answer.
DownloadResult HttpStatus(int status);

// Connection failures: another attempt may get a whole answer. The site was not reached
// (DownloadResult::unreachable) up to ClosedBeforeAnswer, and when a time bound runs out.
DownloadResult HostNotFound(bool viaProxy);          // "host name not found", "proxy host name..."
DownloadResult ConnectionRefused(bool viaProxy);     // "connection refused", "... (proxy)"
DownloadResult CannotConnect(std::string_view why);  // "cannot connect: WHY"
DownloadResult SecureConnectionFailed();             // "the secure connection failed"
DownloadResult ConnectTimedOut(const DownloadLimits& limits);  // "timed out after 30 s connecting"
DownloadResult ClosedBeforeAnswer();                // "connection closed before any answer"
DownloadResult BrokenAnswer(std::string_view why);  // "broken answer: WHY"
// "cut off after 1,800 of 3,455 bytes"; "cut off after 1,800 bytes" when `announced` < 0.
DownloadResult CutOff(std::int64_t received, std::int64_t announced);
DownloadResult BrokenChunks(std::int64_t received);  // "broken chunked encoding after 5 bytes"
DownloadResult CutOffInHeaders();                    // "cut off in the headers"

// The time bounds of one attempt, which also count as connection failures.
DownloadResult NoData(const DownloadLimits& limits);     // "no data for 60 s"
DownloadResult TotalTime(const DownloadLimits& limits);  // "not finished after 5 min"
DownloadResult LowSpeed(const DownloadLimits& limits);   // "slower than 100 bytes/s for 60 s"

}  // namespace failed
}  // namespace kestrova
