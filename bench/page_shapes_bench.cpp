// Time and peak memory of reading and parsing a page of the largest size a download takes
// (63 MiB, under the 64 MiB cap), shaped the worst ways: nothing but line breaks, one huge
// line, many tiny lines the parsers must look into. A search page is parsed as a run does (the
// hit count, then the spot links), a spot page in full.
//   peak_mb      the process's memory high-water mark above what it held before the page
//   load_ms      LoadPageLines: reading the file into lines (no stop check inside)
//   parse_ms     the parse; a spot page's is one step, a search page's is checked for a stop
//                between lines
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "bench/page_file.h"
#include "common/page_lines.h"
#include "site/search_page.h"
#include "site/spot_page.h"

namespace kestrova {
namespace {

constexpr std::size_t kPageBytes = std::size_t{63} << 20;

// A page: `head`, then `unit` repeated up to the page size.
std::string Repeated(const std::string& head, const std::string& unit) {
    std::string page = head;
    page.reserve(kPageBytes);
    while (page.size() + unit.size() <= kPageBytes)
        page += unit;
    return page;
}

struct Shape {
    const char* name;
    std::string (*make)();
};

const Shape kSearchShapes[] = {
    {"all_lf", [] { return Repeated("", "\n"); }},
    {"all_cr", [] { return Repeated("", "\r"); }},
    {"lf_cr", [] { return Repeated("", "\n\r"); }},
    {"one_huge_count_line",
     [] { return "<h3>" + std::string(kPageBytes - 20, '9') + "\xE4\xBB\xB6</h3>\n"; }},
    {"tiny_count_lines", [] { return Repeated("", "<h3>1</h3>\n"); }},
    {"tiny_link_lines",
     [] { return Repeated("<h3>9,999\xE4\xBB\xB6</h3>\n", "<a href=\"/spot/1\">x</a>\n"); }},
};

const Shape kSpotShapes[] = {
    {"all_lf", [] { return Repeated("", "\n"); }},
    {"all_cr", [] { return Repeated("", "\r"); }},
    {"one_huge_name_line", [] { return "<h1>" + std::string(kPageBytes - 10, 'a') + "</h1>\n"; }},
    {"one_huge_label_line", [] { return "<th>" + std::string(kPageBytes - 10, 'a') + "</th>\n"; }},
    {"tiny_label_lines", [] { return Repeated("", "<th>x</th>\n"); }},
};

// A "VmRSS:"-like field of the process's status, in KiB.
std::int64_t StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size()));
    }
    return 0;
}

// Resets the memory high-water mark (VmHWM) to what the process holds now, which it gives.
std::int64_t ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKilobytes("VmRSS:");
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What a run does with a search page: the hit count, then the links up to it.
std::int32_t ParseSearch(const PageLines& page) {
    const std::int32_t hits = ParseHitCount(page, [] { return false; }).value_or(0);
    return hits > 0 ? CountSpotLinks(page, hits) : 0;
}

void BM_Page(benchmark::State& state, const Shape& shape, bool search) {
    std::optional<PageFile> file;
    {
        const std::string bytes = shape.make();
        file.emplace(bytes);
    }
    double loadMs = 0;
    double parseMs = 0;
    std::int64_t peakKb = 0;
    for (auto _ : state) {
        const std::int64_t before = ResetPeak();
        const Clock::time_point start = Clock::now();
        {
            PageLines page;
            LoadPageLines(page, file->Path());
            loadMs = MsSince(start);
            const Clock::time_point parseStart = Clock::now();
            if (search) {
                benchmark::DoNotOptimize(ParseSearch(page));
            } else {
                SpotRecord record;
                ParseSpotPage(page, record);
                benchmark::DoNotOptimize(record);
            }
            parseMs = MsSince(parseStart);
        }
        peakKb = StatusKilobytes("VmHWM:") - before;
    }
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["load_ms"] = loadMs;
    state.counters["parse_ms"] = parseMs;
}

void RegisterShapes() {
    const struct {
        const char* name;
        std::span<const Shape> shapes;
        bool search;
    } kinds[] = {{"BM_SearchPage/", kSearchShapes, true}, {"BM_SpotPage/", kSpotShapes, false}};
    for (const auto& kind : kinds) {
        for (const Shape& shape : kind.shapes) {
            benchmark::RegisterBenchmark((kind.name + std::string(shape.name)).c_str(),
                                         [&shape, search = kind.search](benchmark::State& state) {
                                             BM_Page(state, shape, search);
                                         })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

const bool kRegistered = (RegisterShapes(), true);

}  // namespace
}  // namespace kestrova
