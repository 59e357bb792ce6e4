// Everything the fetch engine needs to know about where it works, as one value.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "common/download.h"

namespace kestrova {

struct EngineSettings {
    std::string siteHost = TAVREN_SITE_HOST;   // host[:port]; URLs are "http://" + host + path
    std::filesystem::path tempFile;            // the page being parsed (tmp.dat)
    std::filesystem::path outputPath;          // the CSV file
    std::chrono::milliseconds spotPause{500};  // after each spot download; only tests shorten it
    DownloadLimits downloadLimits;
};

}  // namespace kestrova
