// One request of a download, the part each platform's backend makes (libcurl, WinHTTP). The
// backend follows no redirect: DownloadToFile checks every address and follows redirects
// itself, so every platform sends the same requests for the same answers.
#pragma once

#include <chrono>
#include <string>

#include "common/stop_check.h"
#include "download/download.h"
#include "download/download_parts.h"

namespace kestrova {

struct HopRequest {
    std::string url;                                     // as AddressToSend gave it
    const DownloadRequest* download = nullptr;           // the proxy and the limits
    std::chrono::steady_clock::time_point attemptStart;  // the whole time bound counts from here
};

struct HopResult {
    // Complete: the body is in the file. A redirect is a Failed result with its 3xx status.
    DownloadResult result;
    // A redirect to follow (IsFollowedRedirect, a head RefusedHead takes): its Location
    // header, not yet resolved. Empty for every other answer.
    std::string location;
};

// Makes the request. Only the body of a 2xx answer goes to `file`, which the caller finishes or
// discards. A stop and every time bound end the request within 100 ms.
HopResult RequestOnce(const HopRequest& request, BlockFileWriter& file,
                      const StopCheck& stopRequested);

}  // namespace kestrova
