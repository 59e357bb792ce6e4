// The command line of kestrova-fetch, parsed into a run's selection and settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova_config.h"
#include "output/output_format.h"
#include "run/outage.h"
#include "site/selection.h"

namespace kestrova {

struct FetchArgs {
    std::vector<std::int32_t> prefectureIndexes;  // positions in kPrefectureItems, in list order
    std::vector<std::int32_t> categoryIndexes;    // positions in kCategoryItems, in list order
    std::filesystem::path output;                 // empty with outputToStdout
    bool outputToStdout = false;                  // "--output -": the CSV goes to standard output
    OutputFormat format = OutputFormat::Csv;      // --format, else the output file's extension
    // --host and --proxy; without them the settings file's values, else the defaults.
    std::optional<std::string> host;
    std::optional<std::string> proxy;  // "http://HOST:PORT"; empty ("--proxy none"): direct
    std::optional<std::filesystem::path> settingsFile;  // --settings, in place of tvr.ini
    std::chrono::milliseconds delay = kDefaultSpotPause;
    // How long the site may stay away (an outage) before the run gives up on it.
    std::chrono::milliseconds outageLimit = OutageRule{}.limit;
    bool quiet = false;
    // --resume: continue the interrupted run on `output` from its journal.
    bool resume = false;
};

enum class ArgsAction { Run, Help, Version, List, UsageError };

struct ParsedArgs {
    ArgsAction action = ArgsAction::UsageError;
    FetchArgs args;
    std::string error;  // for UsageError: what is wrong, naming the argument
};

// Parses the arguments after the program name. Options take their value as the next argument
// or after "=" (long) or attached (short: -oFILE); "--" ends the options.
ParsedArgs ParseFetchArgs(std::span<const std::string_view> arguments);

// The selection the window would hand the run for the same ticks.
Selection SelectionOf(const FetchArgs& args);

}  // namespace kestrova
