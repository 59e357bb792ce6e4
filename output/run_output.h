// Where a run's rows go, behind one small interface so that a run knows no file format: the CSV
// file (csv_file.h) and the Excel workbook (workbook_file.h). Every output opens and locks its
// file for the run without changing it, writes the header with the first row, takes one row at a
// time, and at the end either keeps what the run wrote or leaves the file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "output/locked_file.h"
#include "output/output_format.h"
#include "site/spot_page.h"

namespace kestrova {

enum class OutputEnd {
    // What the run wrote becomes the file: the header alone when the run wrote no row.
    Keep,
    // The file stays as it was before the run, and a file the run made goes again, as far as
    // nothing has been written in place (the CSV file writes its rows in place).
    Discard,
};

class RunOutput {
  public:
    virtual ~RunOutput() = default;

    // Writes the header first when it is not written yet. Raises RunFailure (OutputNotWritten)
    // when the row cannot be written (a full disk...).
    virtual void WriteRow(const SpotRecord& record) = 0;
    // Whether the file's new content has begun.
    virtual bool HeaderWritten() const = 0;
    // Ends the output; no row is taken after it. Raises RunFailure when the last bytes cannot be
    // written (OutputNotWritten) or the finished output cannot be written whole or put in the
    // file's place (OutputNotKept: nothing of the run is kept, the old file stays as it was).
    virtual void Finish(OutputEnd end) = 0;
    // Texts longer than the format holds, cut to its limit (a workbook cell's 32,767
    // characters); 0 for a format that holds any.
    virtual std::int64_t TextsCut() const { return 0; }
};

// Where a run's rows go: a file in its format, or a borrowed stream (CSV only).
struct OutputTarget {
    std::filesystem::path path;  // ignored when `stream` is set
    OutputFormat format = OutputFormat::Csv;
    std::FILE* stream = nullptr;  // borrowed (standard output): no lock, never closed
    // The run's journal keeps other runs off the path, so a new file need not be made until it
    // has something to keep.
    bool journalHoldsPath = false;
};

// The output `target` names, opened and locked for the run. The problem when the file cannot be
// opened (the system's text and its kind) or another run is writing it (kOutputBusyError,
// OutputBusy).
Result<std::unique_ptr<RunOutput>> OpenRunOutput(const OutputTarget& target);

}  // namespace kestrova
