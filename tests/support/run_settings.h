// The engine's settings for a test run against a site on loopback: the page file in the test's
// folder, the output's format from its name, and no pause or retry wait worth waiting for.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "output/output_format.h"
#include "run/engine_settings.h"

namespace kestrova::test {

inline EngineSettings FastRunSettings(const std::string& host, const std::filesystem::path& folder,
                                      const std::filesystem::path& output) {
    EngineSettings settings;
    settings.siteHost = host;
    settings.tempFile = folder / "tmp.dat";
    settings.outputPath = output;
    settings.outputFormat = FormatOfPath(output);
    settings.spotPause = std::chrono::milliseconds(0);
    settings.retryWaits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    return settings;
}

}  // namespace kestrova::test
