#include "fetch/run_fetcher.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "common/page_text.h"
#include "common/path_text.h"
#include "download/download.h"
#include "download/download_retry.h"
#include "fetch/search_page.h"
#include "fetch/site_urls.h"
#include "fetch/spot_page.h"

namespace kestrova {

RunFetcher::RunFetcher(const EngineSettings& settings, RunObserver& observer, RunOutput& output)
    : settings_(settings), observer_(observer), output_(output) {}

RunFetcher::Load RunFetcher::LoadPage(const std::string& url, PageKind kind, PageLines& page) {
    // Whatever an earlier page left there must never be read as this one.
    std::error_code ignored;
    std::filesystem::remove(settings_.tempFile, ignored);

    const DownloadRequest request{url, settings_.proxy, settings_.downloadLimits};
    const DownloadResult result = DownloadWithRetries(
        request, settings_.tempFile, [this] { return StopRequested(); }, settings_.retryWaits);
    switch (result.status) {
        case DownloadStatus::Complete:
            LoadPageLines(page, settings_.tempFile);
            return Load::Loaded;
        case DownloadStatus::Stopped:
            return Load::Stopped;
        case DownloadStatus::StoreFailed:
            // A page the disk cannot hold would only give wrong or missing rows from here on.
            throw PageStoreError("cannot store the page in " + PathText(settings_.tempFile) +
                                 " (is the disk full?)");
        case DownloadStatus::Failed:
            break;
    }
    failures_.push_back({url, kind, result.reason, result.unreachable});
    observer_.PageFailed(failures_.back());
    return Load::Failed;
}

void RunFetcher::FetchSearch(const SearchStart& search, std::string_view query) {
    observer_.SearchStarted(search);
    PageLines page;
    if (LoadPage(SearchUrl(settings_.siteHost, query), PageKind::Search, page) != Load::Loaded) {
        observer_.HitsCounted(0);
        return;
    }
    const StopCheck stop = [this] { return StopRequested(); };

    const std::int32_t hitCount = ParseHitCount(page, stop);
    observer_.HitsCounted(hitCount);
    if (hitCount <= 0 || StopRequested())
        return;
    // Only the links on this one results page are read, at most hitCount of them.
    std::int32_t doneCount = 0;
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        if (const std::optional<std::string> spotPath = SpotPathOfLink(page.Line(i))) {
            FetchSpot(*spotPath);
            observer_.SpotDone(++doneCount);
        }
        if (doneCount >= hitCount || StopRequested())
            break;
    }
}

void RunFetcher::FetchSpot(std::string_view spotPath) {
    SpotRecord record;
    record[spot_column::kCode] = SpotCode(spotPath);
    const std::string url = SpotUrl(settings_.siteHost, spotPath);

    PageLines page;
    const Load load = LoadPage(url, PageKind::Spot, page);
    if (load == Load::Stopped)
        return;
    // Keeps the site's load to at most two spot pages a second; a stop ends the pause.
    WaitUnlessStopped(settings_.spotPause, [this] { return StopRequested(); });

    record[spot_column::kPageUrl] = url;
    // A stop that ends the parse of a giant page leaves the spot without a row, as a stop
    // during its download does.
    if (load == Load::Loaded && !ParseSpotPage(page, record, [this] { return StopRequested(); }))
        return;
    output_.WriteRow(record);
    ++rowsWritten_;
}

}  // namespace kestrova
