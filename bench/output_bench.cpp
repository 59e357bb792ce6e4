// Writing a run's rows to its output: the workbook (libxlsxwriter in constant-memory mode) beside
// the CSV file, for 2,000 and 20,000 rows of the simulated site's entries. Besides the time, each
// benchmark reports the process's resident memory before it and the peak while it ran (the peak
// is reset first), so a workbook's growth in memory with its rows shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "output/run_output.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/site_model.h"

namespace kestrova {
namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
double StatusKib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// The peak resident memory starts again from the current one (Linux 4.0 and later).
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The site's entries as rows, made one at a time as a run makes them.
SpotRecord RowOf(const testsite::SiteSpot& spot) {
    const auto fields =
        testsite::ExpectedFields(testsite::DefaultSiteModel(), spot.id, "127.0.0.1:8470");
    const auto cells =
        testsite::ExpectedCells(testsite::DefaultSiteModel(), spot.id, "127.0.0.1:8470");
    SpotRecord record;
    for (std::size_t column = 0; column < record.fields.size(); ++column) {
        record.fields[column] = (*fields)[column];
        record.cells[column] = (*cells)[column];
    }
    return record;
}

void BM_WriteRows(benchmark::State& state, OutputFormat format, const char* name) {
    const auto& entries = testsite::DefaultSiteModel().Entries();
    const auto rows = static_cast<std::size_t>(state.range(0));
    test::TempFolder folder;
    OutputTarget target;
    target.path = folder.Path() / name;
    target.format = format;
    double before = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target.path);
        before = StatusKib("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        const Result<std::unique_ptr<RunOutput>> opened = OpenRunOutput(target);
        if (!opened) {
            state.SkipWithError(opened.Error().text.c_str());
            return;
        }
        const std::unique_ptr<RunOutput>& output = *opened;
        for (std::size_t row = 0; row < rows; ++row)
            output->WriteRow(RowOf(entries[row % entries.size()]));
        output->Finish(OutputEnd::Keep);
        peak = StatusKib("VmHWM");
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["rss_before_MiB"] = before / 1024;
    state.counters["peak_MiB"] = peak / 1024;
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(target.path)) / (1024 * 1024);
}

// Each size once, in wall-clock time: the file is written at the end, partly while waiting on disk.
void TwoSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(2'000)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_WriteRows, workbook, OutputFormat::Workbook, "out.xlsx")->Apply(TwoSizes);
BENCHMARK_CAPTURE(BM_WriteRows, csv, OutputFormat::Csv, "out.csv")->Apply(TwoSizes);

}  // namespace
}  // namespace kestrova
