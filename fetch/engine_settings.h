// Everything the fetch engine needs to know about where it works, as one value.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "common/download.h"
#include "kestrova_config.h"

namespace kestrova {

struct EngineSettings {
    std::string siteHost = kDefaultSiteHost;  // host[:port]; URLs are "http://" + host + path
    std::filesystem::path tempFile;           // the page being parsed (tmp.dat)
    std::filesystem::path outputPath;         // the CSV file
    std::chrono::milliseconds spotPause = kDefaultSpotPause;  // only tests shorten it
    DownloadLimits downloadLimits;
};

}  // namespace kestrova
