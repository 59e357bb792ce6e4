// Writing a run's rows to its output: the workbook (libxlsxwriter in constant-memory mode) beside
// the CSV file, for 2,000 and 20,000 rows of the simulated site's entries; and the same rows
// compared with an earlier harvest of as many rows in the file, with the report written. Besides
// the time, each benchmark reports the process's resident memory before it and the peak while it
// ran (the peak is reset first), so a workbook's growth in memory with its rows shows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "output/change_report.h"
#include "output/comparing_output.h"
#include "output/harvest_reader.h"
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

// Row `row` of a harvest: the site's entries again and again, each under a URL of its own; the
// later harvest has a new phone number in every 10th row and a new 更新日 alone in the next one.
SpotRecord HarvestRow(std::size_t row, bool later) {
    const auto& entries = testsite::DefaultSiteModel().Entries();
    SpotRecord record = RowOf(entries[row % entries.size()]);
    record.SetCp932(spot_column::kPageUrl, "http://127.0.0.1:8470/spot/" + std::to_string(row));
    if (later && row % 10 == 0)
        record.SetCp932(spot_column::kPhone, "011-999-0101");
    if (later && row % 10 == 1)
        record.SetCp932(spot_column::kUpdated, "2027");
    return record;
}

void WriteHarvest(const OutputTarget& target, std::size_t rows) {
    const Result<std::unique_ptr<RunOutput>> output = OpenRunOutput(target);
    for (std::size_t row = 0; output && row < rows; ++row)
        (*output)->WriteRow(HarvestRow(row, false));
    if (output)
        (*output)->Finish(OutputEnd::Keep);
}

// The earlier harvest read back and held, the new rows compared as they are written (every 50th
// earlier row is gone, as many new ones follow), and the report written at the end: the growth in
// memory beside the earlier rows' own size.
void BM_CompareRows(benchmark::State& state, OutputFormat format, const char* name) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    test::TempFolder folder;
    OutputTarget target;
    target.path = folder.Path() / name;
    target.format = format;
    double before = 0;
    double peak = 0;
    double earlierMiB = 0;
    ChangeCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target.path);
        WriteHarvest(target, rows);
        // Memory the benchmarks before gave back to the allocator would hide this one's growth.
        malloc_trim(0);
        before = StatusKib("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        const Result<std::unique_ptr<RunOutput>> opened = OpenRunOutput(target);
        HarvestRead earlier = ReadHarvest(target.path);
        if (!opened || !earlier.harvest) {
            state.SkipWithError("no earlier harvest");
            return;
        }
        const std::unique_ptr<RunOutput>& output = *opened;
        earlierMiB = 0;
        for (const PackedRow& row : earlier.harvest->rows) {
            for (std::string_view field : row.Fields())
                earlierMiB += static_cast<double>(field.size() + 1);
        }
        earlierMiB /= 1024 * 1024;
        ChangeComparison changes(std::move(*earlier.harvest), format);
        ComparingOutput comparing(*output, format, changes);
        for (std::size_t row = 0; row < rows; ++row)
            comparing.WriteRow(HarvestRow(row % 50 == 49 ? rows + row : row, true));
        comparing.FinishWithChanges(changes);
        counts = changes.Counts();
        peak = StatusKib("VmHWM");
    }
    state.counters["rss_before_MiB"] = before / 1024;
    state.counters["peak_MiB"] = peak / 1024;
    state.counters["growth_MiB"] = (peak - before) / 1024;
    state.counters["earlier_rows_MiB"] = earlierMiB;
    state.counters["changed"] = counts.changed;
    state.counters["added"] = counts.added;
}

BENCHMARK_CAPTURE(BM_CompareRows, workbook, OutputFormat::Workbook, "old.xlsx")->Apply(TwoSizes);
BENCHMARK_CAPTURE(BM_CompareRows, csv, OutputFormat::Csv, "old.csv")->Apply(TwoSizes);

BENCHMARK_CAPTURE(BM_WriteRows, workbook, OutputFormat::Workbook, "out.xlsx")->Apply(TwoSizes);
BENCHMARK_CAPTURE(BM_WriteRows, csv, OutputFormat::Csv, "out.csv")->Apply(TwoSizes);

}  // namespace
}  // namespace kestrova
