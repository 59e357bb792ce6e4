#include "fetch/fetch_run.h"

#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/cp932.h"
#include "common/download.h"
#include "common/page_text.h"
#include "fetch/search_page.h"
#include "fetch/spot_page.h"

namespace kestrova {

FetchRun::FetchRun(const EngineSettings& settings, JobObserver& observer, CsvFile& csv)
    : settings_(settings), observer_(observer), csv_(csv) {}

std::string FetchRun::StatusText() const {
    static const std::string fetching = Utf8ToCp932(" 取得中 ");
    static const std::string hits = Utf8ToCp932("件");
    return StatusPrefix + fetching + IntText(DoneCount, 1) + "/" + IntText(HitCount, 1) + hits;
}

void FetchRun::ShowCount() {
    observer_.SpotCounts(DoneCount, HitCount);
    observer_.ShowCount(StatusText());
}

PageLines FetchRun::LoadPage(const std::string& url, PageKind kind) {
    // Whatever an earlier page left there must never be read as this one.
    std::error_code ignored;
    std::filesystem::remove(settings_.tempFile, ignored);

    const DownloadStatus status = DownloadToFile(url, settings_.tempFile, settings_.downloadLimits);
    // A page the disk cannot hold would only give wrong or missing rows from here on.
    if (status == DownloadStatus::StoreFailed)
        throw std::runtime_error("cannot store the page in " + settings_.tempFile.string() +
                                 " (is the disk full?)");
    if (status != DownloadStatus::Complete) {
        failures_.push_back({url, kind, "download failed"});
        observer_.PageFailed(failures_.back());
    }
    PageLines page;
    if (std::filesystem::exists(settings_.tempFile, ignored))
        LoadPageLines(page, settings_.tempFile);
    return page;
}

void FetchRun::FetchSearch(std::string_view query) {
    HitCount = 0;
    DoneCount = 0;
    const PageLines page = LoadPage(SearchUrl(settings_.siteHost, query), PageKind::Search);
    const StopCheck stop = [this] { return StopRequested(); };

    HitCount = ParseHitCount(page, stop);
    if (HitCount <= 0 || StopRequested()) {
        ShowCount();
        return;
    }
    // Only the links on this one results page are read, at most HitCount of them.
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        if (const std::optional<std::string> spotPath = SpotPathOfLink(page.Line(i))) {
            FetchSpot(*spotPath);
            ++DoneCount;
            ShowCount();
        }
        if (DoneCount >= HitCount || StopRequested())
            break;
    }
}

void FetchRun::FetchSpot(std::string_view spotPath) {
    SpotRecord record;
    record[spot_column::kCode] = SpotCode(spotPath);
    std::string url = "http://" + settings_.siteHost + "/";
    url += spotPath;

    const PageLines page = LoadPage(url, PageKind::Spot);
    // Keeps the site's load to at most two spot pages a second.
    std::this_thread::sleep_for(settings_.spotPause);

    record[spot_column::kPageUrl] = url;
    ParseSpotPage(page, record);
    csv_.WriteRow(record);
    ++rowsWritten_;
    observer_.RowWritten();
}

}  // namespace kestrova
