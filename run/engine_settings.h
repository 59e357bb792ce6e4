// Everything the fetch engine needs to know about where it works, as one value.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "download/download.h"
#include "download/download_retry.h"
#include "kestrova_config.h"
#include "output/output_format.h"
#include "run/outage.h"

namespace kestrova {

// The page being parsed is kept under this name; users' folders know it.
inline constexpr const char* kPageFileName = "tmp.dat";

struct EngineSettings {
    std::string siteHost = kDefaultSiteHost;  // host[:port]; URLs are "http://" + host + path
    std::string proxy;                        // "http://host:port"; empty = direct access
    std::filesystem::path tempFile;           // the page being parsed (tmp.dat)
    std::filesystem::path outputPath;         // the output file (ignored when outputStream is set)
    OutputFormat outputFormat = OutputFormat::Csv;
    std::FILE* outputStream = nullptr;  // when set, CSV rows go to this borrowed stream
                                        // (standard output): no lock, never closed
    // The least time from the start of a spot page's (or a later results page's) request to the
    // next request: the site's load stays at two pages a second (run/request_cadence.h); tests
    // and kestrova-fetch's --delay-ms may change it.
    std::chrono::milliseconds spotPause = kDefaultSpotPause;
    DownloadLimits downloadLimits;
    RetryWaits retryWaits;  // tests shorten them
    OutageRule outage;      // kestrova-fetch's --outage-limit sets its limit; tests shorten it
    // Where the run keeps its journal (run/run_journal.h); empty: no journal, and the output
    // file itself is the run's lock. A stream output has no journal.
    std::filesystem::path journalFolder;
    // Continue the run the journal tells of: its rows are taken, not fetched again.
    bool resume = false;
};

}  // namespace kestrova
