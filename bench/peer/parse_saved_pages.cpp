// peer_parse_pages --host HOST --output FILE PAGE...: Kestrova's side of the peer comparison.
// Turns saved spot pages (named <spot id>.html) into CSV rows exactly as a run does (read back
// as lines, scanned, written through the CSV file) and prints the time it took as JSON.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_lines.h"
#include "output/csv_file.h"
#include "site/spot_page.h"

namespace {

struct Arguments {
    std::string host;
    std::filesystem::path output;
    std::vector<std::filesystem::path> pages;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--host" && i + 1 < argc)
            args.host = argv[++i];
        else if (arg == "--output" && i + 1 < argc)
            args.output = argv[++i];
        else if (arg.starts_with("--"))
            return std::nullopt;
        else
            args.pages.emplace_back(arg);
    }
    if (args.host.empty() || args.output.empty() || args.pages.empty())
        return std::nullopt;
    return args;
}

// The process's peak resident memory (VmHWM), which starts afresh at exec, unlike the rusage
// figure a parent reads, which keeps the forking parent's size.
long PeakRssKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

void ParseAll(const Arguments& args, kestrova::CsvFile& csv) {
    for (const std::filesystem::path& name : args.pages) {
        const std::string spotPath = "spot/" + name.stem().string();
        kestrova::PageLines page;
        kestrova::LoadPageLines(page, name);
        kestrova::SpotRecord record;
        record.SetCp932(kestrova::spot_column::kCode, kestrova::SpotCode(spotPath));
        record.SetCp932(kestrova::spot_column::kPageUrl, "http://" + args.host + "/" + spotPath);
        kestrova::ParseSpotPage(page, record);
        csv.WriteRow(record);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> args = ParseArguments(argc, argv);
    if (!args) {
        std::fputs("usage: peer_parse_pages --host HOST --output FILE PAGE...\n", stderr);
        return 2;
    }
    try {
        kestrova::Result<kestrova::CsvFile> csv = kestrova::CsvFile::Open(args->output);
        if (!csv) {
            std::fprintf(stderr, "peer_parse_pages: cannot write %s: %s\n", args->output.c_str(),
                         csv.Error().text.c_str());
            return 1;
        }
        csv->WriteHeader();
        const auto started = std::chrono::steady_clock::now();
        ParseAll(*args, *csv);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        csv->Close();
        std::printf("{\"pages\": %zu, \"seconds\": %.6f, \"peak_rss_kib\": %ld}\n",
                    args->pages.size(), seconds.count(), PeakRssKib());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peer_parse_pages: %s\n", error.what());
        return 1;
    }
    return 0;
}
