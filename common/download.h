// The one network call: an HTTP GET whose body is stored in a local file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrova {

struct DownloadLimits {
    std::chrono::milliseconds connectTimeout{30'000};
    std::chrono::milliseconds stallTimeout{60'000};  // no body byte for this long fails
    std::int64_t maxBodyBytes = std::int64_t{64} << 20;
};

enum class DownloadStatus {
    Complete,          // the whole body (of any status code) is in the file
    FailedBeforeBody,  // no connection, refused, timed out...: no file is left at the path
    FailedDuringBody,  // the transfer broke off: the file keeps what arrived
    StoreFailed,       // a write to the file failed (a full disk...): the file keeps what it took
};

// GETs `url` with the fixed user-agent and request headers and writes the body to `path` in
// 1000-byte blocks, each cut at its first NUL byte.
DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& path,
                              const DownloadLimits& limits = {});

}  // namespace kestrova
