// The older single-call form, on top of one attempt of the Windows backend.
#include "common/download.h"

namespace kestrova {

DownloadStatus DownloadToFile(const std::string& url, const std::filesystem::path& path,
                              const DownloadLimits& limits) {
    const DownloadResult result = DownloadToFile(DownloadRequest{url, {}, limits}, path, {});
    if (result.status == DownloadStatus::Complete || result.status == DownloadStatus::StoreFailed)
        return result.status;
    return DownloadStatus::FailedBeforeBody;
}

}  // namespace kestrova
