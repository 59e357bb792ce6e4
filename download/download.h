// The one network call: one attempt at an HTTP GET whose body is stored in a local file, made
// with libcurl on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/stop_check.h"

namespace kestrova {

struct DownloadLimits {
    std::chrono::milliseconds connectTimeout{30'000};
    std::chrono::milliseconds stallTimeout{60'000};    // no byte at all (headers or body) this long
    std::chrono::milliseconds totalTimeout{300'000};   // an attempt never runs longer
    std::chrono::milliseconds lowSpeedWindow{60'000};  // averaging below lowSpeedBytesPerSecond
    std::int64_t lowSpeedBytesPerSecond = 100;         //   over this window fails (headers count)
    std::int64_t maxBodyBytes = std::int64_t{64} << 20;
    int maxRedirects = 10;  // http and https only
    // Told once per attempt that has had no byte at all this long, with the time of the last
    // byte (or of the request): a wait the user would otherwise take for a hang.
    std::chrono::milliseconds silenceNotice{10'000};
    std::function<void(std::chrono::steady_clock::time_point lastHeard)> silenceTold{};
};

struct DownloadRequest {
    std::string url;
    std::string proxy;  // "http://host:port"; empty = direct access (environment proxies ignored)
    DownloadLimits limits;
};

enum class DownloadStatus {
    Complete,     // a 2xx answer arrived whole; its body is in the file (an empty body: empty file)
    Failed,       // no complete 2xx answer: no file is left at the path
    Stopped,      // the stop check asked to end it (polled at least every 100 ms): no file left
    StoreFailed,  // writing the file failed (a full disk...)
};

struct DownloadResult {
    DownloadStatus status = DownloadStatus::Failed;
    bool retryable = false;  // any connection failure, or HTTP 408/429/500/502/503/504
    int httpStatus = 0;      // the final status; 0 when none arrived
    // Plain words (download_reason.h): "connection refused", "HTTP 503", "no data for 60 s"...
    std::string reason;
    // No answer came back: no connection, no such host, or a time bound ran out. Any answer,
    // even a broken or an error one, shows the site was reached.
    bool unreachable = false;
    // The wait the final answer's Retry-After header asks for ("120", or an HTTP date: zero once
    // past); nothing when it has none that can be read. A 429 or 503 answer may ask for its wait
    // there.
    std::optional<std::chrono::seconds> retryAfter{};
};

// GETs request.url with the fixed user-agent and four request headers and stores the body at
// `path` in 1000-byte blocks, each cut at its first NUL byte. The address, and every redirect's
// target, is checked before it is sent (download_address.h).
DownloadResult DownloadToFile(const DownloadRequest& request, const std::filesystem::path& path,
                              const StopCheck& stopRequested);

}  // namespace kestrova
