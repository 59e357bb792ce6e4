// The download every backend shares: the address checked before anything is sent, redirects
// followed one request at a time, and the file kept only for a whole page.
#include "download/download.h"

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include "download/download_address.h"
#include "download/download_hop.h"
#include "download/download_reason.h"

namespace kestrova {
namespace {

DownloadResult WithStatus(DownloadResult result, int httpStatus) {
    result.httpStatus = httpStatus;
    return result;
}

// A whole page keeps its file unless the disk refused it; anything else leaves no file.
DownloadResult Finish(DownloadResult result, BlockFileWriter& file) {
    if (result.status == DownloadStatus::Complete) {
        file.FinishComplete();
        // A local write failure is not the site's: the caller must not take it for a bad answer.
        if (!file.Failed())
            return result;
        result = WithStatus(failed::StoreFailed(), result.httpStatus);
    }
    file.Discard();
    return result;
}

}  // namespace

DownloadResult DownloadToFile(const DownloadRequest& request, const std::filesystem::path& path,
                              const StopCheck& stopRequested) {
    BlockFileWriter file(path);
    HopRequest hop{{}, &request, std::chrono::steady_clock::now()};
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
        std::variant<std::string, DownloadResult> address = AddressToSend(url);
        if (DownloadResult* refused = std::get_if<DownloadResult>(&address))
            return Finish(std::move(*refused), file);
        hop.url = std::move(std::get<std::string>(address));
        HopResult answer = RequestOnce(hop, file, stopRequested);
        if (answer.location.empty())
            return Finish(std::move(answer.result), file);
        if (redirects >= request.limits.maxRedirects)
            return Finish(WithStatus(failed::TooManyRedirects(), answer.result.httpStatus), file);
        url = ResolveReference(hop.url, answer.location);
    }
}

}  // namespace kestrova
